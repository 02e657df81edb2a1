// The length a block decodes to, found without storing a byte.
#pragma once

#include <stdint.h>

namespace zeltra::wasm {

// Walks the block_size bytes at block with the bounded decoder's token loop
// and checks, storing nothing: returns the bytes zeltra_decompress_bounded
// would write with room for the header's uncompressed size, or kRefused for
// a block it refuses (the checksum aside, which needs the bytes). So memory
// for the content is obtained only once the tokens have shown that they
// produce it, whatever the header claims.
inline constexpr uint32_t kRefused = 0xFFFFFFFFu;
uint32_t decoded_length(const uint8_t* block, uint32_t block_size);

}  // namespace zeltra::wasm

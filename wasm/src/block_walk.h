// Whether a block makes the content its header claims, found without
// storing a byte.
#pragma once

#include <stdint.h>

namespace zeltra::wasm {

// Walks the block_size bytes at block with the bounded decoder's token loop
// and checks, storing nothing: true when zeltra_decompress_bounded, given
// room for the header's uncompressed size, would write exactly that many
// bytes (its checksum aside, which needs them). So memory for a block's
// content is obtained only once its tokens have shown that they make it,
// whatever its header claims. With a dictionary of dict_size bytes, which
// copies may reach.
bool makes_its_size(const uint8_t* block, uint32_t block_size, uint32_t dict_size = 0);

}  // namespace zeltra::wasm

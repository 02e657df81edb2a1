#include "wasm/src/block_walk.h"

#include "codec/format/block_format.h"
#include "codec/zeltra.h"

namespace zeltra::wasm {

bool makes_its_size(const uint8_t* block, uint32_t block_size, uint32_t dict_size) {
    if (block_size < kBlockHeaderSize || !format::has_magic(block)) return false;
    const std::uint32_t size = format::read_header(block).uncompressed_size;
    // The walk's refusal is the one size it cannot report.
    constexpr std::uint32_t kRefused = 0xFFFFFFFFu;
    return size != kRefused && zeltra_decoded_size_dict(block, block_size, dict_size) == size;
}

}  // namespace zeltra::wasm

// For decompressBlock and range reads: 1 when the block makes its size
// (with a dictionary of dict_size bytes), before memory is found for it.
extern "C" __attribute__((export_name("walk"))) uint32_t walk(const uint8_t* block, uint32_t block_size,
                                                              uint32_t dict_size) {
    return zeltra::wasm::makes_its_size(block, block_size, dict_size);
}

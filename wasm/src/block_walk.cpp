#include "wasm/src/block_walk.h"

#include <cstddef>

#include "codec/decode/decode_core.h"
#include "codec/format/block_format.h"
#include "codec/zeltra.h"

namespace zeltra::wasm {

namespace {

// Lets the loop count its stores without making them.
struct NoStores {
    static constexpr bool kStores = false;
    template <class Reader>
    void before_store(std::size_t, std::size_t, const Reader&) {}
};

}  // namespace

bool makes_its_size(const uint8_t* block, uint32_t block_size) {
    if (block_size < kBlockHeaderSize || !format::has_magic(block)) return false;
    // The reader and the limit of zeltra_decompress_bounded, so that the
    // walk refuses exactly the blocks it refuses.
    const std::uint32_t size = format::read_header(block).uncompressed_size;
    format::BitReader<format::BlockWords> in(
        format::BlockWords(block + kBlockHeaderSize, block + block_size));
    NoStores stores;
    const std::size_t written = decode::decode_tokens<true>(in, nullptr, size, stores);
    // Here a size_t has 32 bits, so the failure's value is also a size.
    return written != decode::kDecodeFailed && written == size;
}

}  // namespace zeltra::wasm

// For decompressBlock: 1 when the block makes its size, before memory is
// found for it.
extern "C" __attribute__((export_name("walk"))) uint32_t walk(const uint8_t* block, uint32_t block_size) {
    return zeltra::wasm::makes_its_size(block, block_size);
}

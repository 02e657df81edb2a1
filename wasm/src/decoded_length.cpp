#include "wasm/src/decoded_length.h"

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

uint32_t decoded_length(const uint8_t* block, uint32_t block_size) {
    if (block_size < kBlockHeaderSize || !format::has_magic(block)) return kRefused;
    // The reader and the limit of zeltra_decompress_bounded, so that the
    // walk refuses exactly the blocks it refuses.
    format::BitReader<format::BlockWords> in(
        format::BlockWords(block + kBlockHeaderSize, block + block_size));
    NoStores stores;
    const std::size_t written =
        decode::decode_tokens<true>(in, nullptr, format::read_header(block).uncompressed_size, stores);
    return written == decode::kDecodeFailed ? kRefused : static_cast<uint32_t>(written);
}

}  // namespace zeltra::wasm

// For decompressBlock: the length, before memory is found for it.
extern "C" __attribute__((export_name("length"))) uint32_t length(const uint8_t* block, uint32_t block_size) {
    return zeltra::wasm::decoded_length(block, block_size);
}

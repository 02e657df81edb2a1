// decoded_size: the bounded decoder's token loop with its checks and no
// output: how many bytes a block's stream produces, before any memory is
// given for them.
#include "codec/decode/decode_core.h"
#include "codec/format/block_format.h"
#include "codec/zeltra.h"

namespace zeltra {

extern "C" ZELTRA_API std::uint32_t zeltra_decoded_size_dict(const std::uint8_t* block,
                                                             std::uint32_t block_size,
                                                             std::uint32_t dict_size) {
    constexpr std::uint32_t kRefused = 0xFFFFFFFFu;
    if (block == nullptr || block_size < kBlockHeaderSize || !format::has_magic(block))
        return kRefused;
    const std::uint32_t size = format::read_header(block).uncompressed_size;
    format::BitReader<format::BlockWords> in(
        format::BlockWords(block + kBlockHeaderSize, block + block_size));
    decode::NoStores none;
    // Nothing is stored, so the dictionary's bytes are never read.
    const decode::Dictionary dictionary{nullptr, dict_size};
    const std::size_t produced = decode::decode_tokens<true>(in, nullptr, size, none, dictionary);
    return produced == decode::kDecodeFailed ? kRefused : static_cast<std::uint32_t>(produced);
}

extern "C" ZELTRA_API std::uint32_t zeltra_decoded_size(const std::uint8_t* block,
                                                        std::uint32_t block_size) {
    return zeltra_decoded_size_dict(block, block_size, 0);
}

}  // namespace zeltra

// decompress_bounded: the fast decoder's token loop with every read kept
// inside block_size bytes (and the dictionary's) and every write inside
// capacity and uncompressed_size bytes; any block that would leave them, or
// that holds what compress_block never writes, gives 0.
#include "codec/decode/checked_result.h"
#include "codec/decode/decode_core.h"
#include "codec/format/block_format.h"
#include "codec/zeltra.h"

namespace zeltra {

extern "C" ZELTRA_API std::uint32_t zeltra_decompress_bounded_dict(
    const std::uint8_t* block, std::uint32_t block_size, std::uint8_t* output,
    std::uint32_t capacity, const std::uint8_t* dict, std::uint32_t dict_size) {
    if (block == nullptr || block_size < kBlockHeaderSize || !format::has_magic(block)) return 0;
    const BlockHeader header = format::read_header(block);
    if (output == nullptr) capacity = 0;
    if (dict == nullptr) dict_size = 0;
    // The checksum covers uncompressed_size bytes of the output.
    if (header.checksum != 0 && capacity < header.uncompressed_size) return 0;

    const std::uint32_t room =
        capacity < header.uncompressed_size ? capacity : header.uncompressed_size;
    format::BitReader<format::BlockWords> in(
        format::BlockWords(block + kBlockHeaderSize, block + block_size));
    decode::PlainStores stores;
    const decode::Dictionary dictionary{dict_size != 0 ? dict + dict_size : nullptr, dict_size};
    const std::size_t written = decode::decode_tokens<true>(in, output, room, stores, dictionary);
    if (written == decode::kDecodeFailed) return 0;
    // A checksum over bytes the stream did not write would depend on what
    // the output held before.
    if (header.checksum != 0 && written != header.uncompressed_size) return 0;
    return decode::checked_result(header.checksum, header.uncompressed_size, output,
                                  static_cast<std::uint32_t>(written));
}

extern "C" ZELTRA_API std::uint32_t zeltra_decompress_bounded(const std::uint8_t* block,
                                                           std::uint32_t block_size,
                                                           std::uint8_t* output,
                                                           std::uint32_t capacity) {
    return zeltra_decompress_bounded_dict(block, block_size, output, capacity, nullptr, 0);
}

}  // namespace zeltra

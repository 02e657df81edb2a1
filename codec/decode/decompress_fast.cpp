// The fast decoder. Trusts the block: no bound on reads or writes. It takes
// what the header says before its first store, so that it can decode a block
// that lies in its own output buffer (see decompress_inplace_margin).
#include "codec/decode/checked_result.h"
#include "codec/decode/decode_core.h"
#include "codec/format/block_format.h"
#include "codec/zeltra.h"

namespace zeltra {

extern "C" ZELTRA_API std::uint32_t zeltra_decompress_fast(const std::uint8_t* block,
                                                        std::uint8_t* output) {
    if (!format::has_magic(block)) return 0;
    const BlockHeader header = format::read_header(block);
    format::BitReader<format::UncheckedWords> in(
        format::UncheckedWords(block + kBlockHeaderSize));
    decode::PlainStores stores;
    const std::size_t written = decode::decode_tokens<false>(
        in, output, header.uncompressed_size, stores);
    return decode::checked_result(header.checksum, header.uncompressed_size, output,
                                  static_cast<std::uint32_t>(written));
}

}  // namespace zeltra

// The fast decoder. Trusts the block: no bound on reads or writes.
#include "codec/decode/checked_result.h"
#include "codec/decode/decode_core.h"
#include "codec/format/block_format.h"
#include "codec/zeltra.h"

namespace zeltra {

extern "C" ZELTRA_API std::uint32_t zeltra_decompress_fast(const std::uint8_t* block,
                                                        std::uint8_t* output) {
    if (!format::has_magic(block)) return 0;
    format::BitReader<format::UncheckedWords> in(
        format::UncheckedWords(block + kBlockHeaderSize));
    const std::uint8_t* const end = decode::decode_tokens<false>(in, output, nullptr);
    return decode::checked_result(block, output, static_cast<std::uint32_t>(end - output));
}

}  // namespace zeltra

// decompress_inplace_margin: how much larger than the uncompressed size a
// buffer must be for decompress_fast to decode a block that sits at the end
// of it into its start.
//
// The block's stream is walked by decompress_fast's own token loop, with
// the bounded decoder's checks and without writing anything: before every
// store the loop makes, the probe compares where the store ends with how
// far the stream has been read. In the buffer the block starts at
// uncompressed_size + M - block_size, so a store that ends at output byte e
// while the first block byte not yet read is q leaves that byte intact when
// e <= uncompressed_size + M - block_size + q.
#include <cstddef>
#include <cstdint>

#include "codec/decode/decode_core.h"
#include "codec/format/block_format.h"
#include "codec/zeltra.h"

namespace zeltra {

namespace {

// Records, over every store, the most by which it ends past the first block
// byte not yet read.
class MarginProbe {
public:
    static constexpr bool kStores = false;

    explicit MarginProbe(const std::uint8_t* block) : block_(block) {}

    template <class Reader>
    void before_store(std::size_t, std::size_t end, const Reader& in) {
        const auto read = static_cast<std::size_t>(in.position() - block_);
        if (end > read && end - read > overlap_) overlap_ = end - read;
    }

    std::size_t overlap() const { return overlap_; }

private:
    const std::uint8_t* block_;
    std::size_t overlap_ = 0;
};

}  // namespace

extern "C" ZELTRA_API std::uint32_t zeltra_decompress_inplace_margin(const std::uint8_t* block,
                                                                  std::uint32_t block_size) {
    constexpr std::uint32_t kRefused = 0xFFFFFFFFu;
    if (block == nullptr || block_size < kBlockHeaderSize || !format::has_magic(block))
        return kRefused;
    const std::uint32_t size = format::read_header(block).uncompressed_size;
    format::BitReader<format::CheckedWords> in(
        format::CheckedWords(block + kBlockHeaderSize, block + block_size));
    MarginProbe probe(block);
    if (decode::decode_tokens<true>(in, nullptr, size, probe) == decode::kDecodeFailed)
        return kRefused;

    // The block must fit in the buffer (M >= block_size - size), and every
    // store must leave the bytes not yet read alone (M >= e - q + block_size
    // - size for each store).
    const std::uint64_t needed = std::uint64_t{block_size} + probe.overlap();
    const std::uint64_t margin = needed > size ? needed - size : 0;
    return margin >= kRefused ? kRefused : static_cast<std::uint32_t>(margin);
}

}  // namespace zeltra

// Builds a valid block from the fuzzer's bytes, token by token with the
// tests' BlockBuilder (every token kind, long matches and repeats, far
// offsets, index and literal width changes, LiteralBlocks of several runs),
// and aborts unless decompress_fast, decompress_small and
// decompress_bounded all give the builder's bytes and the same result, and
// unless decompress_fast decodes the block in place with the margin that
// decompress_inplace_margin gives. Unlike the decode fuzzer, whose blocks
// mostly fail early, every block here decodes to its end.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "codec/zeltra.h"
#include "support/block_builder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The output of one block stays below this.
constexpr std::uint32_t kMaxOutput = 1u << 20;

// The fuzzer's bytes, read as small numbers; 0 once they run out.
class Choices {
public:
    Choices(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool done() const { return at_ >= size_; }
    std::uint32_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    std::uint32_t below(std::uint32_t n) {
        const std::uint32_t value = byte() << 16 | byte() << 8 | byte();
        return n == 0 ? 0 : value % n;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

[[noreturn]] void fail(const char* what, std::uint32_t expected, std::uint32_t got) {
    std::fprintf(stderr, "token_stream_fuzzer: %s: expected %u, got %u\n", what, expected, got);
    std::abort();
}

void expect_bytes(const char* what, const Bytes& expected, const std::uint8_t* got) {
    if (!expected.empty() && std::memcmp(expected.data(), got, expected.size()) != 0) {
        const auto at = static_cast<std::uint32_t>(
            std::mismatch(expected.begin(), expected.end(), got).first - expected.begin());
        fail(what, 0, at);
    }
}

// One token chosen by the next bytes, always one the grammar allows and
// whose bytes the builder can know.
void add_token(zeltra::testing::BlockBuilder& b, Choices& in, bool& width_set) {
    const auto produced = static_cast<std::uint32_t>(b.expected().size());
    const std::uint32_t room = kMaxOutput - produced;
    switch (in.byte() % 12) {
        case 0:
        case 1:
            if (width_set) b.literal(in.byte() & 0x7F);
            break;
        case 2: b.zero_byte(); break;
        case 3:
            if (produced >= 14) b.near_byte(2 + in.byte() % 14);
            break;
        case 4:
            if (produced >= 1) {
                const std::uint32_t o = 1 + in.below(std::min(produced, 127u));
                b.short_match(o, in.byte() & 3);
            }
            break;
        case 5:
            if (produced >= b.last_offset()) {
                const std::uint32_t length = 2 + in.below(in.byte() & 1 ? 64 : 70000);
                if (length <= room) b.repeat_match(length);
            }
            break;
        case 6:
        case 7:
            if (produced >= 1) {
                // Near offsets most of the time, else anywhere back.
                const std::uint32_t reach = in.byte() & 1 ? std::min(produced, 200u) : produced;
                const std::uint32_t offset = 1 + in.below(reach);
                const std::uint32_t shortest =
                    zeltra::testing::BlockBuilder::band_bias(offset) + 2;
                const std::uint32_t length =
                    shortest + in.below(in.byte() & 3 ? 40 : 70000);
                if (length <= room) b.match_at(offset, length);
            }
            break;
        case 8: {
            const std::uint32_t runs = 1 + in.byte() % 3;
            if (256 * runs <= room) {
                Bytes raw(256 * runs);
                for (auto& v : raw) v = static_cast<std::uint8_t>(in.byte());
                b.literal_block(raw);
            }
            break;
        }
        case 9:
            if (in.byte() & 1) b.literal_width_change(8);
            else b.literal_width_change(7, static_cast<std::uint8_t>(in.byte()));
            width_set = true;
            break;
        case 10: {
            // Widths 1 to 31 in the grammar's three forms.
            const std::uint32_t m = 1 + in.byte() % 3;
            const std::uint32_t x = 1 + in.byte() % ((1u << (m + 3)) - 1);
            if (x < 32) b.index_width_change(m, x);
            break;
        }
        default:
            if (width_set) b.literal(in.byte());
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Choices in(data, size);
    const bool with_checksum = in.byte() & 1;
    zeltra::testing::BlockBuilder b;
    bool width_set = false;
    while (!in.done()) add_token(b, in, width_set);
    b.end_marker();
    if (!b.expected_known()) fail("builder lost track of the bytes", 1, 0);
    const Bytes block = b.finish(with_checksum);
    const Bytes& expected = b.expected();
    const auto output_size = static_cast<std::uint32_t>(expected.size());
    const auto block_size = static_cast<std::uint32_t>(block.size());

    // Heap blocks of exactly the sizes each decoder may use.
    std::unique_ptr<std::uint8_t[]> exact_block(new std::uint8_t[block.size()]);
    std::memcpy(exact_block.get(), block.data(), block.size());
    std::unique_ptr<std::uint8_t[]> output(new std::uint8_t[output_size + 1]);

    const std::uint32_t fast = zeltra::decompress_fast(exact_block.get(), output.get());
    if (fast != output_size) fail("decompress_fast result", output_size, fast);
    expect_bytes("decompress_fast bytes", expected, output.get());
    std::memset(output.get(), 0, output_size);
    const std::uint32_t small = zeltra::decompress_small(exact_block.get(), output.get());
    if (small != output_size) fail("decompress_small result", output_size, small);
    expect_bytes("decompress_small bytes", expected, output.get());
    std::memset(output.get(), 0, output_size);
    const std::uint32_t bounded =
        zeltra::decompress_bounded(exact_block.get(), block_size, output.get(), output_size);
    if (bounded != output_size) fail("decompress_bounded result", output_size, bounded);
    expect_bytes("decompress_bounded bytes", expected, output.get());

    const std::uint32_t margin = zeltra::decompress_inplace_margin(exact_block.get(), block_size);
    if (margin == 0xFFFFFFFFu) fail("decompress_inplace_margin refused", 0, margin);
    const std::size_t buffer_size = std::size_t{output_size} + margin;
    if (buffer_size < block.size()) fail("margin below the block's excess", block_size, margin);
    std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[buffer_size]);
    std::uint8_t* const placed = buffer.get() + buffer_size - block.size();
    std::memcpy(placed, block.data(), block.size());
    const std::uint32_t in_place = zeltra::decompress_fast(placed, buffer.get());
    if (in_place != output_size) fail("decompress_fast in place result", output_size, in_place);
    expect_bytes("decompress_fast in place bytes", expected, buffer.get());
    return 0;
}

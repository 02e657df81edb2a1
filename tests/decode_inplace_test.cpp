// Decoding in place: a block copied to the end of a buffer of
// uncompressed_size + decompress_inplace_margin bytes decodes into the
// start of the same buffer.
//
// Besides decompress_fast itself, the blocks go through decompress_fast's
// token loop (checked) with a watch on the buffer: it records how far the stores
// have reached and fails a load of any block word that a store has already
// touched. With the margin it must find none; with one byte less it must
// find one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "codec/decode/decode_core.h"
#include "codec/format/block_format.h"
#include "codec/zeltra.h"
#include "support/block_builder.h"
#include "support/decode_harness.h"

namespace zeltra::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Where every store has reached so far, and whether a load came too late.
struct Watch {
    std::size_t stored_end = 0;
    bool late_load = false;
};

// Loads stream words from the block's place in the buffer, checking each
// against the stores made before it. A late load, or one past the buffer,
// gives a zero word and counts as an overrun, so that the (checked) token
// loop stops soon.
class WatchedWords {
public:
    // Loads each word when decompress_fast does.
    static constexpr bool kReadsAhead = false;

    WatchedWords(const std::uint8_t* position, const Bytes& buffer, Watch& watch)
        : position_(position), buffer_(buffer.data()), end_(buffer.data() + buffer.size()),
          watch_(&watch) {}

    std::uint32_t next() {
        if (static_cast<std::size_t>(position_ - buffer_) < watch_->stored_end)
            watch_->late_load = true;
        if (watch_->late_load || end_ - position_ < 4) {
            overrun_ = true;
            return 0;
        }
        const std::uint32_t word = format::load_le32(position_);
        position_ += 4;
        return word;
    }
    bool overrun() const { return overrun_; }
    const std::uint8_t* position() const { return position_; }

private:
    const std::uint8_t* position_;
    const std::uint8_t* buffer_;
    const std::uint8_t* end_;
    Watch* watch_;
    bool overrun_ = false;
};

struct WatchedStores {
    static constexpr bool kStores = true;
    Watch* watch;
    template <class Reader>
    void before_store(std::size_t, std::size_t end, const Reader&) {
        if (end > watch->stored_end) watch->stored_end = end;
    }
};

// The block at the end of a buffer of its uncompressed size + margin.
Bytes buffer_with_block(const Bytes& block, std::uint32_t margin) {
    const std::size_t size = header_size(block) + std::size_t{margin};
    Bytes buffer(size, 0xA5);
    std::memcpy(buffer.data() + size - block.size(), block.data(), block.size());
    return buffer;
}

// Decodes block in place with the watched token loop; true when no load
// came after a store over its word. The output must be the expected bytes.
bool watched_decode_in_place(const Bytes& block, std::uint32_t margin, const Bytes& expected) {
    Bytes buffer = buffer_with_block(block, margin);
    const std::uint8_t* const start = buffer.data() + buffer.size() - block.size();
    const std::uint32_t size = header_size(block);
    Watch watch;
    format::BitReader<WatchedWords> in(
        WatchedWords(start + kBlockHeaderSize, buffer, watch));
    WatchedStores stores{&watch};
    // The checked loop, so that a stream read after a store over it stays
    // inside the buffer; it loads and stores as decompress_fast does.
    const std::size_t written = decode::decode_tokens<true>(in, buffer.data(), size, stores);
    if (!watch.late_load) {
        EXPECT_EQ(written, expected.size());
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), buffer.begin()));
    }
    return !watch.late_load;
}

// decompress_fast in place with the margin gives the bytes and the result;
// the watched loop agrees that the margin is the least that works.
void expect_margin_is_exact(const Bytes& block, const Bytes& expected) {
    const std::uint32_t margin =
        decompress_inplace_margin(block.data(), static_cast<std::uint32_t>(block.size()));
    ASSERT_NE(margin, 0xFFFFFFFFu);
    if (block.size() > expected.size()) {
        EXPECT_GE(margin, block.size() - expected.size());
    }

    Bytes buffer = buffer_with_block(block, margin);
    const std::uint32_t result =
        decompress_fast(buffer.data() + buffer.size() - block.size(), buffer.data());
    EXPECT_EQ(result, expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), buffer.begin()));

    EXPECT_TRUE(watched_decode_in_place(block, margin, expected)) << "margin " << margin;
    if (margin > 0 && margin > block.size() - std::min(block.size(), expected.size())) {
        EXPECT_FALSE(watched_decode_in_place(block, margin - 1, expected))
            << "margin " << margin << " is not the least";
    }
}

Bytes compress(const Bytes& input, std::uint32_t window) {
    Bytes block(get_needed_buffer_size(static_cast<std::uint32_t>(input.size())));
    const std::uint32_t length = compress_block(
        input.data(), static_cast<std::uint32_t>(input.size()), block.data(), window,
        [](std::uint32_t n) { return std::malloc(n); },
        [](void* p) {
            std::free(p);
            return true;
        },
        nullptr, 0);
    block.resize(length);
    return block;
}

TEST(DecodeInPlace, CorpusFilesAtSeveralLevels) {
    const std::filesystem::path corpus = ZELTRA_CORPUS_DIR;
    if (!std::filesystem::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        std::ifstream file(entry.path(), std::ios::binary);
        const Bytes input((std::istreambuf_iterator<char>(file)), {});
        for (int level : {1, 5, 9}) {
            const Bytes block = compress(input, 4096u << (level - 1));
            if (block.empty()) continue;  // stored
            SCOPED_TRACE(entry.path().filename().string() + " level " + std::to_string(level));
            expect_margin_is_exact(block, input);
            if (HasFailure()) return;
        }
    }
}

TEST(DecodeInPlace, BuiltBlocks) {
    // Literals that need more stream than they give back, raw runs, long
    // matches and a stream that ends on a word boundary.
    const std::function<void(BlockBuilder&)> streams[] = {
        [](BlockBuilder& b) {
            b.literal_width_change(8);
            for (std::uint32_t i = 0; i < 200; ++i) b.literal(i * 7);
        },
        [](BlockBuilder& b) {
            b.literal_width_change(8).literal_block(random_bytes(768, 5)).literal(1);
        },
        [](BlockBuilder& b) {
            b.literal_width_change(8).literal('z').repeat_match(5000).literal_block(
                random_bytes(256, 6));
            b.match_at(300, 2000).short_match(2, 3).near_byte(5);
        },
        [](BlockBuilder& b) {
            b.literal_width_change(7, 0x20).literal_width_change(8);
            while ((b.stream_bits() + 12) % 32 != 0) b.literal(3);
        },
    };
    for (std::size_t i = 0; i < std::size(streams); ++i) {
        BlockBuilder b;
        streams[i](b);
        b.end_marker();
        SCOPED_TRACE("stream " + std::to_string(i));
        expect_margin_is_exact(b.finish(), b.expected());
    }
}

TEST(DecodeInPlace, RefusedBlocksHaveNoMargin) {
    BlockBuilder b;
    b.literal_width_change(8).literal(1).literal(2).match_at(2, 6).end_marker();
    const Bytes block = b.finish();
    const auto size = static_cast<std::uint32_t>(block.size());
    EXPECT_NE(decompress_inplace_margin(block.data(), size), 0xFFFFFFFFu);
    // Cut short, a wrong magic, a copy from before the start.
    EXPECT_EQ(decompress_inplace_margin(block.data(), size - 1), 0xFFFFFFFFu);
    EXPECT_EQ(decompress_inplace_margin(block.data(), 9), 0xFFFFFFFFu);
    EXPECT_EQ(decompress_inplace_margin(nullptr, size), 0xFFFFFFFFu);
    Bytes wrong = block;
    wrong[0] = 'k';
    EXPECT_EQ(decompress_inplace_margin(wrong.data(), size), 0xFFFFFFFFu);
    BlockBuilder c;
    c.literal_width_change(8).literal(1).short_match(2, 0).end_marker();
    const Bytes early = c.finish_with_header(3, 0);
    EXPECT_EQ(decompress_inplace_margin(early.data(), static_cast<std::uint32_t>(early.size())),
              0xFFFFFFFFu);
}

}  // namespace
}  // namespace zeltra::testing

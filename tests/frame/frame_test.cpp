// The .zlt frame library on memory: its exact layout, round trips at every
// block boundary, the same bytes on any number of threads, and a refusal
// for each fault a reader must find.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "frame/frame_error.h"
#include "frame/frame_reader.h"
#include "frame/frame_writer.h"
#include "frame/little_endian.h"
#include "frame/memory_stream.h"

namespace zeltra::frame {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes compress(const Bytes& content, CompressSettings settings, std::optional<std::uint64_t> content_size) {
    MemorySource source(content.data(), content.size());
    VectorSink sink;
    compress_frame(source, sink, settings, content_size, nullptr);
    return sink.bytes;
}

Bytes decompress(const Bytes& frame, unsigned threads) {
    MemorySource source(frame.data(), frame.size());
    VectorSink sink;
    decompress_frames(source, &sink, threads, nullptr);
    return sink.bytes;
}

// The reason a reader gives for the frame, or "" when it reads.
std::string refusal(const Bytes& frame) {
    try {
        decompress(frame, 2);
    } catch (const FrameError& error) {
        return error.what();
    }
    return "";
}

Bytes sample(std::size_t n) {
    Bytes bytes;
    for (std::size_t line = 0; bytes.size() < n; ++line) {
        const std::string text = "line " + std::to_string(line) + ", " + std::to_string(line * 7919 % 1000) + "\n";
        bytes.insert(bytes.end(), text.begin(), text.end());
    }
    bytes.resize(n);
    return bytes;
}

Bytes noise(std::size_t n) {
    std::mt19937 generator(7);
    Bytes bytes(n);
    for (auto& byte : bytes) byte = static_cast<std::uint8_t>(generator());
    return bytes;
}

constexpr std::uint32_t kSmallBlock = kMinBlockSize;
const CompressSettings kSmallBlocks{1, kSmallBlock, 1};

TEST(FrameLayout, ShortInputIsHeaderRawBlockEndMarkAndChecksum) {
    const Bytes frame = compress({'a', 'b', 'c'}, CompressSettings{}, 3);
    const Bytes expected = {0x89, 'Z', 'L', 'T', 1, 1, 0x00, 0x00, 0x10, 0x00,  // magic, version, flags, 1 MiB
                            3, 0, 0, 0, 0, 0, 0, 0,                              // content size
                            3, 0, 0, 0x80, 'a', 'b', 'c',                        // raw block of 3
                            0, 0, 0, 0,                                          // end mark
                            0x99, 0x09, 0x77, 0xAD, 0xF5, 0x2C, 0xBC, 0x44};     // XXH64 of "abc"
    EXPECT_EQ(frame, expected);
}

TEST(FrameLayout, UnknownLengthLeavesTheSizeOut) {
    const Bytes frame = compress({}, CompressSettings{}, std::nullopt);
    const Bytes expected = {0x89, 'Z', 'L', 'T', 1, 0, 0x00, 0x00, 0x10, 0x00, 0, 0, 0, 0,
                            0x99, 0xE9, 0xD8, 0x51, 0x37, 0xDB, 0x46, 0xEF};
    EXPECT_EQ(frame, expected);
    EXPECT_TRUE(decompress(frame, 1).empty());
}

TEST(FrameLayout, CompressibleBlocksAreCodecBlocksAndNoiseIsStoredRaw) {
    Bytes content = sample(kSmallBlock);
    const Bytes random = noise(100);
    content.insert(content.end(), random.begin(), random.end());
    const Bytes frame = compress(content, kSmallBlocks, std::nullopt);
    const std::uint32_t first = load_le32(frame.data() + 10);
    ASSERT_EQ(first & kRawBlockFlag, 0u);
    EXPECT_EQ(frame[14], 'K');
    const std::size_t second = 14 + first;
    EXPECT_EQ(load_le32(frame.data() + second), kRawBlockFlag | 100);
}

TEST(FrameRoundTrip, EverySizeAroundTheBlockBoundariesOnAnyThreadCount) {
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{kSmallBlock - 1}, std::size_t{kSmallBlock},
                                   std::size_t{kSmallBlock + 1}, std::size_t{3 * kSmallBlock + 5}}) {
        for (const bool compressible : {true, false}) {
            const Bytes content = compressible ? sample(size) : noise(size);
            const Bytes one = compress(content, CompressSettings{3, kSmallBlock, 1}, size);
            const Bytes many = compress(content, CompressSettings{3, kSmallBlock, 5}, size);
            EXPECT_EQ(one, many) << size;
            EXPECT_EQ(one, compress(content, CompressSettings{3, kSmallBlock, 0}, size)) << size;
            EXPECT_EQ(decompress(one, 1), content) << size;
            EXPECT_EQ(decompress(one, 3), content) << size;
        }
    }
}

TEST(FrameRoundTrip, FramesBackToBackDecodeAsOneAndListAsOne) {
    const Bytes a = sample(kSmallBlock + 10);
    const Bytes b = noise(20);
    Bytes frames = compress(a, kSmallBlocks, a.size());
    const Bytes second = compress(b, kSmallBlocks, std::nullopt);
    frames.insert(frames.end(), second.begin(), second.end());
    Bytes both = a;
    both.insert(both.end(), b.begin(), b.end());
    EXPECT_EQ(decompress(frames, 2), both);

    MemorySource source(frames.data(), frames.size());
    const ReadTotals totals = list_frames(source);
    EXPECT_EQ(totals.content_size, both.size());
    EXPECT_EQ(totals.frame_size, frames.size());
    EXPECT_EQ(totals.blocks, 3u);
    EXPECT_EQ(totals.frames, 2u);
}

TEST(FrameWriter, InputOfAnotherLengthThanAnnouncedFails) {
    const Bytes content = sample(100);
    EXPECT_THROW(compress(content, kSmallBlocks, 101), FrameError);
    EXPECT_THROW(compress(content, kSmallBlocks, 99), FrameError);
}

// A frame of four blocks of the small size: three compressed, the last a
// short raw block, with the content size in the header.
struct SampleFrame {
    SampleFrame() : content(sample(3 * kSmallBlock)) {
        const Bytes tail = noise(50);
        content.insert(content.end(), tail.begin(), tail.end());
        frame = compress(content, kSmallBlocks, content.size());
        std::size_t at = 18;
        for (int i = 0; i < 4; ++i) {
            blocks.push_back(at);
            at += 4 + (load_le32(frame.data() + at) & ~kRawBlockFlag);
        }
    }
    Bytes content;
    Bytes frame;
    std::vector<std::size_t> blocks;  // offsets of the block prefixes
};

TEST(FrameReader, RefusesEachFault) {
    const SampleFrame good;
    ASSERT_EQ(refusal(good.frame), "");
    const std::size_t second = good.blocks[1];
    const std::size_t last = good.blocks[3];
    const std::string damaged_second = "damaged block 2 at byte " + std::to_string(second);
    struct Case {
        const char* name;
        std::function<void(Bytes&)> change;
        std::string reason;
    };
    const Case cases[] = {
        {"empty input", [](Bytes& f) { f.clear(); }, "not a zeltra file"},
        {"block magic", [](Bytes& f) { f[1] = 'W'; }, "not a zeltra file"},
        {"version", [](Bytes& f) { f[4] = 2; }, "unsupported format version 2"},
        {"flag", [](Bytes& f) { f[5] |= 0x80; }, "unknown format flags"},
        {"block size", [](Bytes& f) { store_le32(f.data() + 6, kMinBlockSize - 1); },
         "invalid block size 65535"},
        {"content size larger", [](Bytes& f) { f[10] += 1; }, "content size mismatch"},
        {"content size smaller", [](Bytes& f) { f[10] -= 1; }, "content size mismatch"},
        {"block longer than the block size",
         [&](Bytes& f) { store_le32(f.data() + second, kSmallBlock + 1); }, damaged_second},
        {"compressed data", [&](Bytes& f) { f[second + 40] ^= 0x10; }, damaged_second},
        {"compressed block's size", [&](Bytes& f) { f[second + 4 + 2] ^= 0x01; }, damaged_second},
        // Block 2 read as raw is short, so block 3 cannot follow it.
        {"raw flag", [&](Bytes& f) { f[second + 3] ^= 0x80; },
         "damaged block 3 at byte " + std::to_string(good.blocks[2])},
        {"raw content", [&](Bytes& f) { f[last + 10] ^= 0x01; }, "checksum mismatch"},
        {"checksum", [](Bytes& f) { f.back() ^= 0x01; }, "checksum mismatch"},
        {"trailing byte", [](Bytes& f) { f.push_back(0); }, "trailing data after the end of the frame"},
    };
    for (const Case& c : cases) {
        Bytes frame = good.frame;
        c.change(frame);
        EXPECT_EQ(refusal(frame), c.reason) << c.name;
    }
}

TEST(FrameReader, ShortBlockBeforeTheLastIsDamaged) {
    // Two raw blocks of 2 bytes in a frame of 64 KiB blocks; the end mark and
    // the checksum are never reached.
    const Bytes frame = {0x89, 'Z', 'L', 'T', 1, 0, 0x00, 0x00, 0x01, 0x00, 2, 0, 0,   0x80, 'h', 'i',
                         2,    0,   0,   0x80, 'h', 'i', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(refusal(frame), "damaged block 2 at byte 16");
}

TEST(FrameReader, EveryTruncationIsAnUnexpectedEnd) {
    const SampleFrame good;
    // Every length within the header and around each block prefix, and a
    // spread of lengths within the blocks.
    std::vector<std::size_t> lengths;
    for (std::size_t length = 0; length < 24; ++length) lengths.push_back(length);
    for (const std::size_t prefix : good.blocks) {
        for (std::size_t length = prefix - 2; length < prefix + 16; ++length) lengths.push_back(length);
    }
    for (std::size_t length = 24; length < good.frame.size(); length += 101) lengths.push_back(length);
    for (std::size_t length = good.frame.size() - 14; length < good.frame.size(); ++length) lengths.push_back(length);
    for (const std::size_t length : lengths) {
        const Bytes cut(good.frame.begin(), good.frame.begin() + static_cast<std::ptrdiff_t>(length));
        const std::string reason = refusal(cut);
        EXPECT_EQ(reason, length < 4 ? "not a zeltra file" : "unexpected end of file") << length;
    }
}

TEST(FrameReader, FirstFaultIsReportedWhateverTheThreads) {
    SampleFrame damaged;
    damaged.frame[damaged.blocks[1] + 40] ^= 0x10;
    damaged.frame.resize(damaged.blocks[3] + 2);  // and cut in the last block
    for (const unsigned threads : {1u, 4u}) {
        MemorySource source(damaged.frame.data(), damaged.frame.size());
        VectorSink sink;
        try {
            decompress_frames(source, &sink, threads, nullptr);
            ADD_FAILURE() << "decoded";
        } catch (const FrameError& error) {
            EXPECT_EQ(std::string(error.what()), "damaged block 2 at byte " + std::to_string(damaged.blocks[1]));
        }
        EXPECT_EQ(sink.bytes.size(), kSmallBlock) << "only the first block is written";
    }
}

TEST(FrameReader, ListingChecksTheStructureWithoutDecoding) {
    const SampleFrame good;
    MemorySource source(good.frame.data(), good.frame.size());
    const ReadTotals totals = list_frames(source);
    EXPECT_EQ(totals.content_size, good.content.size());
    EXPECT_EQ(totals.blocks, 4u);
    EXPECT_EQ(totals.checksum, load_le64(good.frame.data() + good.frame.size() - 8));

    Bytes cut = good.frame;
    cut.resize(cut.size() - 1);
    MemorySource short_source(cut.data(), cut.size());
    EXPECT_THROW(list_frames(short_source), FrameError);
}

}  // namespace
}  // namespace zeltra::frame

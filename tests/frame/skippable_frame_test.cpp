// Skippable frames: written by zeltra_write_skippable_frame, passed over by
// the streaming and one-call decoders and by the queries, wherever they
// stand in a stream; refused when cut short.
#include <gtest/gtest.h>
#include <zeltra_frame.h>

#include <random>
#include <string>
#include <vector>

#include "frame/frame_format.h"
#include "frame/little_endian.h"
#include "support/frame_pieces.h"
#include "support/frame_samples.h"

namespace zeltra::frame {
namespace {

using Bytes = std::vector<std::uint8_t>;
using frame_test::options;
using frame_test::sample;

// The buffer is exactly data plus the 8-byte header, so the written size must equal out.size(); an
// error code returned instead fails the check and is shown as its text.
Bytes skippable(unsigned variant, const Bytes& data) {
    Bytes out(data.size() + kSkippableHeaderSize);
    const std::size_t written = zeltra_write_skippable_frame(out.data(), out.size(), variant, data.data(), data.size());
    EXPECT_EQ(written, out.size()) << zeltra_error_string(written);
    return out;
}

// The whole content goes in as one piece and its size is given to the encoder up front, so the
// header carries it; the query test below counts on kSizedHeaderSize for that reason.
Bytes frame_of(const Bytes& content) {
    const frame_test::Encoded encoded = frame_test::encode_in_pieces(
        content, options(3, kMinBlockSize, 1, content.size()), [](std::size_t left) { return left; });
    EXPECT_EQ(encoded.error, "");
    return encoded.frame;
}

Bytes concat(const std::vector<Bytes>& parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

frame_test::Decoded decode(const Bytes& stream, unsigned threads, std::size_t max_piece) {
    // Seeding with the thread count makes the cuts random but the same on every run, so a failure
    // can be repeated.
    std::mt19937 generator(threads);
    return frame_test::decode_in_pieces(stream, threads, 0, [&](std::size_t left) {
        // A piece is 1 to max_piece bytes, capped at what is left so that the last one does not
        // run past the stream.
        return std::min(left, std::uniform_int_distribution<std::size_t>(1, max_piece)(generator));
    });
}

TEST(SkippableFrame, WriterLaysOutMagicLengthAndData) {
    // The first byte is 0x80 plus the variant, and the length is four little-endian bytes counting
    // the data alone: 2 here, in a frame of 10 bytes.
    EXPECT_EQ(skippable(0, {'h', 'i'}), (Bytes{0x80, 'Z', 'L', 'S', 2, 0, 0, 0, 'h', 'i'}));
    EXPECT_EQ(skippable(15, {}), (Bytes{0x8F, 'Z', 'L', 'S', 0, 0, 0, 0}));
    Bytes room(16);
    const std::uint8_t data[9] = {};
    // Variants end at 15, the 0x8F above; 16 is the first one refused, though the buffer has room.
    EXPECT_STREQ(zeltra_error_string(zeltra_write_skippable_frame(room.data(), room.size(), 16, data, 1)),
                 "invalid argument");
    // 9 bytes of data and 8 of header need 17, one more than the room of 16.
    EXPECT_STREQ(zeltra_error_string(zeltra_write_skippable_frame(room.data(), room.size(), 0, data, 9)),
                 "output buffer too small");
    // Even a frame without data needs its 8 header bytes, so 7 are too few.
    EXPECT_STREQ(zeltra_error_string(zeltra_write_skippable_frame(room.data(), 7, 0, nullptr, 0)),
                 "output buffer too small");
}

// Every reader gives the content of the frames alone, wherever the
// skippable frames stand.
TEST(SkippableFrame, PassedOverBeforeBetweenAndAfterFrames) {
    const Bytes a = sample(kMinBlockSize + 100);
    const Bytes b = sample(300);
    const Bytes fa = frame_of(a);
    const Bytes fb = frame_of(b);
    // Variant 9 shares the frame magic's first three bytes.
    const Bytes meta = skippable(9, sample(5000));
    const Bytes empty = skippable(3, {});
    struct Case {
        const char* name;
        Bytes stream;
        Bytes content;
        // Counts the frames with content; skippable ones add nothing, so a stream made only of
        // them has 0.
        std::uint64_t frames;
    };
    const Case cases[] = {
        {"first", concat({meta, fa}), a, 1},
        {"between", concat({fa, meta, empty, fb}), concat({a, b}), 2},
        {"last", concat({fa, fb, empty}), concat({a, b}), 2},
        {"only skippable frames", concat({empty, meta}), {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const unsigned threads : {1u, 3u}) {
            // With pieces of at most 3 bytes, the 8-byte skippable header is spread over at least
            // three calls, so the decoder has to keep its place within it.
            for (const std::size_t piece : {std::size_t{3}, std::size_t{70000}}) {
                const frame_test::Decoded back = decode(c.stream, threads, piece);
                EXPECT_EQ(back.error, "") << "threads " << threads << ", pieces " << piece;
                EXPECT_TRUE(back.content == c.content);
            }
        }
        // The spare byte keeps the buffer from being empty when the expected content is.
        Bytes out(c.content.size() + 1);
        EXPECT_EQ(zeltra_frame_decompress(out.data(), out.size(), c.stream.data(), c.stream.size()),
                  c.content.size());
        zeltra_stream_info info{};
        // Asserted, since the fields checked next mean something only after a scan that succeeded.
        ASSERT_EQ(zeltra_stream_scan(c.stream.data(), c.stream.size(), &info), 0u);
        EXPECT_EQ(info.content_size, c.content.size());
        EXPECT_EQ(info.frames, c.frames);
    }
}

TEST(SkippableFrame, QueriesReadTheHeaderOfTheFirstFrameAfterThem) {
    const Bytes fa = frame_of(sample(1000));
    const Bytes stream = concat({skippable(1, sample(40)), skippable(2, {}), fa});
    // The two skippable frames take 8 + 40 and 8 + 0 bytes, so the real frame starts at 56.
    const std::size_t before = stream.size() - fa.size();
    zeltra_frame_header_info info{};
    // The return value counts from the start of the stream, skipped bytes included, while
    // info.header_size below is the frame header alone.
    EXPECT_EQ(zeltra_frame_header(stream.data(), stream.size(), &info), before + kSizedHeaderSize);
    EXPECT_EQ(info.header_size, kSizedHeaderSize);
    EXPECT_EQ(info.version, 1u);
    EXPECT_EQ(info.content_size, 1000u);
    EXPECT_EQ(zeltra_frame_content_size(stream.data(), stream.size()), 1000u);
    // The bytes end within the skippable frames, or before the header does.
    for (const std::size_t size : {std::size_t{20}, before, before + 5}) {
        // Size 20 ends in the first skippable frame's data (bytes 8 to 47), 56 right after the
        // second one, and 61 inside the frame header.
        EXPECT_STREQ(zeltra_error_string(zeltra_frame_header(stream.data(), size, &info)), "unexpected end of input");
        EXPECT_EQ(zeltra_frame_content_size(stream.data(), size), ZELTRA_CONTENT_SIZE_ERROR);
    }
    // A lone skippable frame decodes to empty content, but the header query still fails: it has no
    // frame to describe.
    const Bytes only = skippable(0, {});
    EXPECT_STREQ(zeltra_error_string(zeltra_frame_header(only.data(), only.size(), &info)),
                 "unexpected end of input");
}

TEST(SkippableFrame, CutOrFollowedByForeignBytesIsRefused) {
    const Bytes fa = frame_of(sample(200));
    Bytes huge_claim = fa;
    huge_claim.resize(huge_claim.size() + kSkippableHeaderSize);
    // The header fills the 8 bytes just added and claims 4 GiB less one byte, with no data behind
    // it.
    encode_skippable_header(0, 0xFFFFFFFFu, huge_claim.data() + fa.size());
    const Bytes meta = concat({fa, skippable(4, sample(100))});
    struct Case {
        const char* name;
        Bytes stream;
        const char* reason;
    };
    // The reason depends on the place: unknown bytes at the very start are not a zeltra file,
    // while after a complete frame they are trailing data. The cut at 6 leaves the skippable magic
    // and two of its four length bytes.
    const Case cases[] = {
        {"cut in the length", Bytes(meta.begin(), meta.begin() + static_cast<std::ptrdiff_t>(fa.size()) + 6),
         "unexpected end of input"},
        {"cut in the data", Bytes(meta.begin(), meta.end() - 1), "unexpected end of input"},
        {"4 GiB claimed, none there", huge_claim, "unexpected end of input"},
        {"first, cut", Bytes(meta.begin() + static_cast<std::ptrdiff_t>(fa.size()), meta.end() - 1),
         "unexpected end of input"},
        {"foreign bytes after it", concat({meta, {'x'}}), "trailing data after the end of the frame"},
        {"frame magic's tail on a variant", concat({{0x8A, 'Z', 'L', 'T'}, fa}), "not a zeltra file"},
        {"a block's first byte", {'K', 'W', 0, 0}, "not a zeltra file"},
    };
    for (const Case& c : cases) {
        for (const unsigned threads : {1u, 2u}) {
            EXPECT_EQ(decode(c.stream, threads, 50).error, c.reason) << c.name;
        }
        // More room than the 200 bytes of content, so a refusal cannot come from the output size.
        Bytes out(1000);
        EXPECT_STREQ(zeltra_error_string(zeltra_frame_decompress(out.data(), out.size(), c.stream.data(),
                                                                 c.stream.size())),
                     c.reason)
            << c.name;
        zeltra_stream_info info{};
        EXPECT_STREQ(zeltra_error_string(zeltra_stream_scan(c.stream.data(), c.stream.size(), &info)), c.reason)
            << c.name;
    }
}

}  // namespace
}  // namespace zeltra::frame

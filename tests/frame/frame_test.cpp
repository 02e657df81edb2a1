// The .zlt frame library on memory, through zeltra_frame.h: its exact
// layout, streaming round trips with input and output cut anywhere, the
// same bytes on any number of threads, and each error once.
#include <gtest/gtest.h>
#include <zeltra_frame.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "frame/frame_decoder.h"
#include "frame/frame_format.h"
#include "frame/little_endian.h"
#include "support/frame_pieces.h"
#include "support/frame_samples.h"

namespace zeltra::frame {
namespace {

using Bytes = std::vector<std::uint8_t>;
using frame_test::Decoded;
using frame_test::decode_in_pieces;
using frame_test::Encoded;
using frame_test::encode_in_pieces;
using frame_test::noise;
using frame_test::options;
using frame_test::sample;

// The tests build content of several blocks from this size. It is the lowest the format takes,
// since one less is refused in OutOfRangeValuesAreRefused.
constexpr std::uint32_t kSmallBlock = kMinBlockSize;

// Piece sizes from 1 byte to a few blocks, or whole when max_piece is 0.
struct Cuts {
    // A fixed seed makes the same cuts on each run, so a failure can be repeated.
    explicit Cuts(std::size_t max_piece, unsigned seed = 1) : max(max_piece), generator(seed) {}
    // The result is 0 only when nothing is left, so a caller that loops on it makes progress. With
    // max 777 and 100 bytes left, a draw of 500 gives 100. The early return also keeps max 0 away
    // from the distribution, whose range 1 to 0 would be invalid.
    std::size_t next(std::size_t left) {
        if (max == 0 || left == 0) return left;
        const std::size_t piece = std::uniform_int_distribution<std::size_t>(1, max)(generator);
        return std::min(piece, left);
    }
    std::size_t max;
    std::mt19937 generator;
};

// Cuts comes by value, so each call starts from its seed, while the lambda holds the copy by
// reference so that its generator moves on from piece to piece.
Encoded encode(const Bytes& content, const zeltra_frame_options& o, Cuts cuts) {
    return encode_in_pieces(content, o, [&cuts](std::size_t left) { return cuts.next(left); });
}

// The reference encoder of these tests: pieces are passed whole. EXPECT is used because ASSERT
// needs a function returning void, so after an error the caller still gets the frame as it stands.
Bytes compress(const Bytes& content, const zeltra_frame_options& o) {
    const Encoded encoded = encode(content, o, Cuts(0));
    EXPECT_EQ(encoded.error, "");
    return encoded.frame;
}

// max_block_size is the decoder's own limit, not the frame's block size. The tests leave it at 0
// except where they check that limit.
Decoded decode(const Bytes& stream, unsigned threads, Cuts cuts, std::uint32_t max_block_size = 0) {
    return decode_in_pieces(stream, threads, max_block_size, [&cuts](std::size_t left) { return cuts.next(left); });
}

TEST(FrameLayout, ShortInputIsHeaderRawBlockEndMarkAndChecksum) {
    const Bytes frame = compress({'a', 'b', 'c'}, options(6, kDefaultBlockSize, 1, 3));
    // Integers are little endian: 00 00 10 00 is 0x00100000, or 1 MiB, and the prefix 03 00 00 80
    // is the raw flag in the top bit with length 3 below it. The header takes 10 bytes and 8 more
    // for the content size, which the second 1 (the flags byte) announces.
    const Bytes expected = {0x89, 'Z', 'L', 'T', 1, 1, 0x00, 0x00, 0x10, 0x00,  // magic, version, flags, 1 MiB
                            3, 0, 0, 0, 0, 0, 0, 0,                              // content size
                            3, 0, 0, 0x80, 'a', 'b', 'c',                        // raw block of 3
                            0, 0, 0, 0,                                          // end mark
                            0x99, 0x09, 0x77, 0xAD, 0xF5, 0x2C, 0xBC, 0x44};     // XXH64 of "abc"
    EXPECT_EQ(frame, expected);
    EXPECT_EQ(zeltra_frame_content_size(frame.data(), frame.size()), 3u);
    Bytes one_call(zeltra_frame_bound(3, 0));
    // This call takes only a level, so equal bytes show that it uses the default block size and
    // writes the content size into the header.
    const std::size_t n = zeltra_frame_compress(one_call.data(), one_call.size(), "abc", 3, 6);
    ASSERT_FALSE(zeltra_is_error(n)) << zeltra_error_string(n);
    // The bound is an upper limit; the vector must shrink to the written length before the
    // comparison.
    one_call.resize(n);
    EXPECT_EQ(one_call, expected);
}

TEST(FrameLayout, UnknownLengthLeavesTheSizeOut) {
    zeltra_frame_options o;
    zeltra_frame_options_default(&o);
    const Bytes frame = compress({}, o);
    // Empty content has no block at all: the 10 header bytes, with flags 0, are followed directly
    // by the end mark and the XXH64 of no bytes, 22 bytes in all.
    const Bytes expected = {0x89, 'Z', 'L', 'T', 1, 0, 0x00, 0x00, 0x10, 0x00, 0, 0, 0, 0,
                            0x99, 0xE9, 0xD8, 0x51, 0x37, 0xDB, 0x46, 0xEF};
    EXPECT_EQ(frame, expected);
    EXPECT_EQ(zeltra_frame_content_size(frame.data(), frame.size()), ZELTRA_CONTENT_SIZE_UNKNOWN);
    // Nine bytes are one short of the fixed header. That is an error, distinct from a whole header
    // that leaves the size out.
    EXPECT_EQ(zeltra_frame_content_size(frame.data(), 9), ZELTRA_CONTENT_SIZE_ERROR);
    EXPECT_EQ(zeltra_frame_content_size("KW", 2), ZELTRA_CONTENT_SIZE_ERROR);
    const Decoded back = decode(frame, 1, Cuts(1));
    EXPECT_EQ(back.error, "");
    EXPECT_TRUE(back.content.empty());
}

TEST(FrameLayout, CompressibleBlocksAreCodecBlocksAndNoiseIsStoredRaw) {
    // The sample fills exactly one block, so the noise starts a block of its own and the two kinds
    // do not mix.
    Bytes content = sample(kSmallBlock);
    const Bytes random = noise(100);
    content.insert(content.end(), random.begin(), random.end());
    const Bytes frame = compress(content, options(1, kSmallBlock, 1));
    // With no content size the header ends at 10. The first prefix is there, its payload at 14,
    // and the next prefix at 14 plus the stored length.
    const std::uint32_t first = load_le32(frame.data() + 10);
    ASSERT_EQ(first & kRawBlockFlag, 0u);
    EXPECT_EQ(frame[14], 'K');
    const std::size_t second = 14 + first;
    // A raw block's length equals its content's, here 100.
    EXPECT_EQ(load_le32(frame.data() + second), kRawBlockFlag | 100);
}

TEST(FrameStreaming, AnyCutsAndThreadsGiveTheSameFrameAndContentBack) {
    // The sizes sit on the block edges: no block, one byte, one short of full, exactly full, and
    // three full blocks with a tail of 5.
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{kSmallBlock - 1},
                                   std::size_t{kSmallBlock}, std::size_t{3 * kSmallBlock + 5}}) {
        for (const bool compressible : {true, false}) {
            const Bytes content = compressible ? sample(size) : noise(size);
            for (const std::uint64_t known : {std::uint64_t{size}, ZELTRA_CONTENT_SIZE_UNKNOWN}) {
                const Bytes whole = compress(content, options(3, kSmallBlock, 1, known));
                // Raised before each use, so every encode and decode within these loops gets cuts
                // of its own, still the same on each run.
                unsigned seed = 0;
                for (const std::size_t max_piece : {std::size_t{1}, std::size_t{777}, std::size_t{3 * kSmallBlock}}) {
                    for (const unsigned threads : {1u, 3u, 0u}) {
                        if (max_piece == 1 && size > kSmallBlock) continue;  // slow and adds nothing
                        const Encoded cut = encode(content, options(3, kSmallBlock, threads, known), Cuts(max_piece, ++seed));
                        EXPECT_EQ(cut.error, "");
                        EXPECT_TRUE(cut.frame == whole) << size << " cut " << max_piece << " threads " << threads;
                        // Decodes the uncut reference rather than cut.frame, so a fault in the
                        // encoder's streaming does not show up as one in the decoder.
                        const Decoded back = decode(whole, threads, Cuts(max_piece, ++seed));
                        EXPECT_EQ(back.error, "");
                        EXPECT_TRUE(back.content == content) << size << " cut " << max_piece << " threads " << threads;
                    }
                }
            }
        }
    }
}

TEST(FrameStreaming, FramesBackToBackDecodeAsOneAndEachEndsInZero) {
    const Bytes a = sample(kSmallBlock + 10);
    const Bytes b = noise(20);
    // The first frame carries its content size and the second does not, so the decoder must read
    // each header afresh.
    Bytes frames = compress(a, options(1, kSmallBlock, 1, a.size()));
    const std::size_t first_frame = frames.size();
    const Bytes second = compress(b, options(1, kSmallBlock, 1));
    frames.insert(frames.end(), second.begin(), second.end());
    Bytes both = a;
    both.insert(both.end(), b.begin(), b.end());
    for (const unsigned threads : {1u, 4u}) {
        const Decoded back = decode(frames, threads, Cuts(5000, threads));
        EXPECT_EQ(back.error, "");
        EXPECT_TRUE(back.content == both);
    }
    Bytes out(both.size());
    EXPECT_EQ(zeltra_frame_decompress(out.data(), out.size(), frames.data(), frames.size()), both.size());
    EXPECT_EQ(out, both);

    // The first frame alone is complete: 0, with no wait for the next magic.
    zeltra_decoder* const d = zeltra_decoder_create(4, 0);
    // The input ends exactly at the first frame's edge, although the vector goes on with the
    // second.
    zeltra_in_buffer in{frames.data(), first_frame, 0};
    zeltra_out_buffer sink{out.data(), out.size(), 0};
    std::size_t r = 1;
    // r starts at 1 so that the loop is entered. The cap of 100 calls turns a decoder that keeps
    // waiting for input into a failed check instead of a hang.
    for (int calls = 0; r != 0 && calls < 100; ++calls) r = zeltra_decoder_decompress(d, &sink, &in);
    EXPECT_EQ(r, 0u);
    EXPECT_EQ(sink.pos, a.size());
    zeltra_decoder_free(d);
}

TEST(FrameStreaming, OneCallFunctionsRoundTripAndRefuseSmallBuffers) {
    const Bytes content = sample(3 * kSmallBlock);
    Bytes frame(zeltra_frame_bound(content.size(), 0));
    const std::size_t length = zeltra_frame_compress(frame.data(), frame.size(), content.data(), content.size(), 3);
    ASSERT_FALSE(zeltra_is_error(length)) << zeltra_error_string(length);
    frame.resize(length);
    // The one-call frame must match the streaming one byte for byte, given the default block size
    // and the announced length.
    EXPECT_TRUE(frame == compress(content, options(3, kDefaultBlockSize, 1, content.size())));
    EXPECT_EQ(zeltra_frame_content_size(frame.data(), frame.size()), content.size());

    Bytes back(content.size());
    EXPECT_EQ(zeltra_frame_decompress(back.data(), back.size(), frame.data(), frame.size()), content.size());
    EXPECT_TRUE(back == content);
    // One byte less than the content needs is refused; the buffer of the exact size above was
    // enough.
    EXPECT_STREQ(zeltra_error_string(zeltra_frame_decompress(back.data(), back.size() - 1, frame.data(), frame.size())),
                 "output buffer too small");
    EXPECT_STREQ(zeltra_error_string(zeltra_frame_compress(frame.data(), 40, content.data(), content.size(), 3)),
                 "output buffer too small");
    EXPECT_STREQ(zeltra_error_string(zeltra_frame_compress(frame.data(), frame.size(), content.data(), 10, 13)),
                 "invalid argument");
    // No input at all is not taken for empty content, which still has a header and trailer.
    EXPECT_STREQ(zeltra_error_string(zeltra_frame_decompress(back.data(), back.size(), frame.data(), 0)),
                 "not a zeltra file");
}

TEST(FrameOptions, OutOfRangeValuesAreRefused) {
    // Each entry breaks one field and keeps the others valid, so a refusal can come only from that
    // field. The last one passes the error value of zeltra_frame_content_size as a length.
    const zeltra_frame_options bad[] = {
        options(0, kSmallBlock, 1),
        options(13, kSmallBlock, 1),
        options(6, kMinBlockSize - 1, 1),
        options(6, kMaxBlockSize + 1, 1),
        options(6, kSmallBlock, 1, ZELTRA_CONTENT_SIZE_ERROR),
    };
    for (const zeltra_frame_options& o : bad) {
        EXPECT_EQ(zeltra_encoder_create(&o), nullptr) << o.level << " " << o.block_size;
    }
    EXPECT_EQ(zeltra_encoder_create(nullptr), nullptr);
    EXPECT_EQ(zeltra_decoder_create(1, kMinBlockSize - 1), nullptr);
    zeltra_encoder_free(nullptr);
    zeltra_decoder_free(nullptr);

    EXPECT_EQ(zeltra_frame_bound(0, 0), kMaxHeaderSize + kTrailerSize);
    // One byte over a block makes two blocks, and each costs a 4-byte prefix: hence the 8.
    EXPECT_EQ(zeltra_frame_bound(kSmallBlock + 1, kSmallBlock), kMaxHeaderSize + kSmallBlock + 1 + 8 + kTrailerSize);
    EXPECT_TRUE(zeltra_is_error(zeltra_frame_bound(100, 1000)));
    // Adding header, prefixes and trailer to a length this near 2^64 would wrap to a small number,
    // so the bound must be an error.
    EXPECT_TRUE(zeltra_is_error(zeltra_frame_bound(~std::uint64_t{0} - 5, 0)));
    EXPECT_FALSE(zeltra_is_error(0));
    // Results share one type with sizes, so a plain size such as 12 has to read as no error.
    EXPECT_STREQ(zeltra_error_string(12), "no error");
}

TEST(FrameEncoder, ContentOfAnotherLengthThanAnnouncedFails) {
    const Bytes content = sample(100);
    // Both directions are checked: 100 bytes fall short of 101, which can be told only at the end,
    // and exceed 99.
    EXPECT_EQ(encode(content, options(1, kSmallBlock, 1, 101), Cuts(7)).error, "content size mismatch");
    EXPECT_EQ(encode(content, options(1, kSmallBlock, 1, 99), Cuts(7)).error, "content size mismatch");
}

TEST(FrameEncoder, EndWithMoreInputThanTheBlocksInFlightFinishes) {
    // More blocks than the workers' ring holds, all given with ZELTRA_END in
    // one call, as zeltra_frame_compress does.
    const Bytes content = sample(40 * kSmallBlock + 123);
    const Bytes expected = compress(content, options(1, kSmallBlock, 1, content.size()));
    // With the size unknown the header lacks the size field, so the frame differs from expected
    // and is checked only by decoding it.
    for (const std::uint64_t content_size : {std::uint64_t{content.size()}, ZELTRA_CONTENT_SIZE_UNKNOWN}) {
        const zeltra_frame_options o = options(1, kSmallBlock, 8, content_size);
        zeltra_encoder* const e = zeltra_encoder_create(&o);
        Bytes frame(zeltra_frame_bound(content.size(), kSmallBlock));
        zeltra_out_buffer out{frame.data(), frame.size(), 0};
        zeltra_in_buffer in{content.data(), content.size(), 0};
        std::size_t left = 1;
        while (left != 0 && !zeltra_is_error(left)) left = zeltra_encoder_compress(e, &out, &in, ZELTRA_END);
        // Freed before the ASSERT, which returns from the test when it fails and would leak the
        // encoder and its threads.
        zeltra_encoder_free(e);
        ASSERT_EQ(left, 0u) << zeltra_error_string(left);
        EXPECT_EQ(in.pos, content.size());
        frame.resize(out.pos);
        if (content_size != ZELTRA_CONTENT_SIZE_UNKNOWN) {
            EXPECT_TRUE(frame == expected);
        }
        EXPECT_EQ(decode(frame, 1, Cuts(0)).content, content);
    }
}

TEST(FrameEncoder, FreedMidStreamWithItsThreadsBusy) {
    const Bytes content = sample(6 * kSmallBlock);
    const zeltra_frame_options o = options(9, kSmallBlock, 4);
    zeltra_encoder* const e = zeltra_encoder_create(&o);
    Bytes room(100);
    zeltra_out_buffer out{room.data(), room.size(), 0};
    zeltra_in_buffer in{content.data(), content.size(), 0};
    // Six blocks go in against 100 bytes of room, so the encoder is left with output it cannot
    // hand over when it is freed.
    EXPECT_FALSE(zeltra_is_error(zeltra_encoder_compress(e, &out, &in, ZELTRA_CONTINUE)));
    zeltra_encoder_free(e);

    const Bytes frame = compress(content, o);
    zeltra_decoder* const d = zeltra_decoder_create(4, 0);
    zeltra_in_buffer half{frame.data(), frame.size() / 2, 0};
    // out is not reset, so the decoder has at most what the encoder left of the 100 bytes. Half a
    // frame is no error here, as more input could follow.
    EXPECT_FALSE(zeltra_is_error(zeltra_decoder_decompress(d, &out, &half)));
    zeltra_decoder_free(d);
}

// A frame of four blocks of the small size: three compressed, the last a
// short raw block, with the content size in the header.
struct SampleFrame {
    SampleFrame() : content(sample(3 * kSmallBlock)) {
        const Bytes tail = noise(50);
        content.insert(content.end(), tail.begin(), tail.end());
        frame = compress(content, options(1, kSmallBlock, 1, content.size()));
        // The 10 fixed header bytes and the 8 of the content size.
        std::size_t at = 18;
        for (int i = 0; i < 4; ++i) {
            blocks.push_back(at);
            // The raw flag must be masked off to leave the length. The last block, raw with 50
            // bytes, moves the offset by 4 + 50.
            at += 4 + (load_le32(frame.data() + at) & ~kRawBlockFlag);
        }
    }
    Bytes content;
    Bytes frame;
    std::vector<std::size_t> blocks;  // offsets of the block prefixes
};

TEST(FrameDecoder, RefusesEachFault) {
    const SampleFrame good;
    // The unchanged frame must pass first, or the errors below would prove nothing.
    ASSERT_EQ(decode(good.frame, 2, Cuts(0)).error, "");
    // blocks counts from 0 but the messages count from 1, so blocks[1] is the one reported as
    // "damaged block 2".
    const std::size_t second = good.blocks[1];
    const std::size_t last = good.blocks[3];
    struct Case {
        const char* name;
        std::function<void(Bytes&)> change;
        const char* reason;
    };
    // Byte 10 is the low byte of the content size, 50 here, so adding or taking 1 does not carry.
    // A raw block has no check of its own, so its damage shows only in the frame's checksum. The
    // trailing bytes start like the magic but break off at the second, so they are not a new
    // frame.
    const Case cases[] = {
        {"empty input", [](Bytes& f) { f.clear(); }, "not a zeltra file"},
        {"a block, not a frame", [](Bytes& f) { f[0] = 'K'; }, "not a zeltra file"},
        {"magic", [](Bytes& f) { f[1] = 'W'; }, "not a zeltra file"},
        {"version", [](Bytes& f) { f[4] = 2; }, "unsupported format version"},
        {"flag", [](Bytes& f) { f[5] |= 0x80; }, "unknown format flags"},
        {"block size", [](Bytes& f) { store_le32(f.data() + 6, kMinBlockSize - 1); }, "invalid block size"},
        {"content size larger", [](Bytes& f) { f[10] += 1; }, "content size mismatch"},
        {"content size smaller", [](Bytes& f) { f[10] -= 1; }, "content size mismatch"},
        {"block longer than the block size", [&](Bytes& f) { store_le32(f.data() + second, kSmallBlock + 1); },
         "damaged block 2"},
        {"compressed data", [&](Bytes& f) { f[second + 40] ^= 0x10; }, "damaged block 2"},
        {"compressed block's size", [&](Bytes& f) { f[second + 4 + 2] ^= 0x01; }, "damaged block 2"},
        // Block 2 read as raw is short, so block 3 cannot follow it.
        {"raw flag", [&](Bytes& f) { f[second + 3] ^= 0x80; }, "damaged block 3"},
        {"raw content", [&](Bytes& f) { f[last + 10] ^= 0x01; }, "checksum mismatch"},
        {"checksum", [](Bytes& f) { f.back() ^= 0x01; }, "checksum mismatch"},
        {"cut", [](Bytes& f) { f.pop_back(); }, "unexpected end of input"},
        {"trailing byte", [](Bytes& f) { f.push_back(0x89); f.push_back(0); }, "trailing data after the end of the frame"},
    };
    for (const Case& c : cases) {
        Bytes frame = good.frame;
        c.change(frame);
        for (const unsigned threads : {1u, 3u}) {
            EXPECT_EQ(decode(frame, threads, Cuts(3000, threads)).error, c.reason) << c.name << ", threads " << threads;
        }
    }
    // The decoder's limit on the block size.
    EXPECT_EQ(decode(good.frame, 1, Cuts(0), kSmallBlock).error, "");
    // Only 100 bytes of content, yet refused: the limit is held against the block size the header
    // declares, not against the data.
    const Bytes large = compress(sample(100), options(1, 2 * kSmallBlock, 1));
    EXPECT_EQ(decode(large, 1, Cuts(0), kSmallBlock).error, "block size above the decoder's limit");
}

TEST(FrameDecoder, EveryTruncationIsAnUnexpectedEnd) {
    const SampleFrame good;
    std::vector<std::size_t> lengths;
    // Covers each cut in the 18-byte header, in the first prefix and just behind it.
    for (std::size_t length = 0; length < 24; ++length) lengths.push_back(length);
    for (const std::size_t prefix : good.blocks) {
        // From 2 bytes before each prefix to 15 past its start, so cuts fall before, inside and
        // right after it. The first prefix is at 18, so the subtraction cannot wrap.
        for (std::size_t length = prefix - 2; length < prefix + 16; ++length) lengths.push_back(length);
    }
    // A stride of 1001 samples the payloads; trying each length would decode the frame some tens
    // of thousands of times more.
    for (std::size_t length = 24; length < good.frame.size(); length += 1001) lengths.push_back(length);
    // The trailer is 12 bytes, 4 of end mark and 8 of checksum, so these cuts also reach the last
    // 2 bytes of the raw block.
    for (std::size_t length = good.frame.size() - 14; length < good.frame.size(); ++length) lengths.push_back(length);
    for (const std::size_t length : lengths) {
        const Bytes cut(good.frame.begin(), good.frame.begin() + static_cast<std::ptrdiff_t>(length));
        // Under 4 bytes the magic itself is incomplete, so the input cannot yet be told to be a
        // frame.
        EXPECT_EQ(decode(cut, 2, Cuts(0)).error, length < 4 ? "not a zeltra file" : "unexpected end of input")
            << length;
    }
}

TEST(FrameDecoder, FirstFaultIsReportedWithItsOffsetAfterTheBlocksBeforeIt) {
    SampleFrame damaged;
    damaged.frame[damaged.blocks[1] + 40] ^= 0x10;
    // Leaves 2 of the last prefix's 4 bytes: a second fault, which must not be reported in place
    // of the earlier one even when several threads work ahead.
    damaged.frame.resize(damaged.blocks[3] + 2);  // and cut in the last block
    for (const unsigned threads : {1u, 4u}) {
        const Decoded back = decode(damaged.frame, threads, Cuts(0));
        EXPECT_EQ(back.error, "damaged block 2");
        EXPECT_EQ(back.content.size(), kSmallBlock) << "the first block is written";

        // The class is used directly because the fault's block number and offset are read from it,
        // not from the error text.
        FrameDecoder decoder(threads, kMaxBlockSize);
        Bytes room(4 * kSmallBlock);
        zeltra_out_buffer out{room.data(), room.size(), 0};
        zeltra_in_buffer in{damaged.frame.data(), damaged.frame.size(), 0};
        // Only a fault ends this loop, so it depends on the stream being damaged. The room exceeds
        // the content, so output space does not run out.
        while (decoder.decompress(out, &in).fault == Fault::none) {
        }
        EXPECT_EQ(decoder.fault().block.number, 2u);
        // The offset is that of the block's prefix, not of the changed byte 40 further on.
        EXPECT_EQ(decoder.fault().block.offset, damaged.blocks[1]);
    }
}

}  // namespace
}  // namespace zeltra::frame

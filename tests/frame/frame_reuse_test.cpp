// zeltra_frame.h for programs that run for days: flushes that end a frame,
// encoders, decoders and contexts used again, the error enum, options of an
// older size, and the queries that read a stream without decoding it.
#include <gtest/gtest.h>
#include <zeltra_frame.h>

#include <cstddef>
#include <string>
#include <vector>

#include "frame/frame_format.h"
#include "support/frame_pieces.h"
#include "support/frame_samples.h"

namespace zeltra::frame {
namespace {

using Bytes = std::vector<std::uint8_t>;
using frame_test::noise;
using frame_test::options;
using frame_test::sample;

// With the smallest block size allowed, inputs of a few blocks reach the multi-block paths while
// the tests stay small.
constexpr std::uint32_t kSmallBlock = kMinBlockSize;

// Copies both, so a stream can be extended by assigning the result back to it.
Bytes joined(const Bytes& a, const Bytes& b) {
    Bytes both = a;
    both.insert(both.end(), b.begin(), b.end());
    return both;
}

// bytes with the bits at offset at flipped.
Bytes flipped(Bytes bytes, std::size_t at, std::uint8_t bits) {
    // An offset past the end leaves the bytes as they are.
    if (at < bytes.size()) bytes[at] ^= bits;
    return bytes;
}

// Gives piece to e with op, through an output of room bytes a call, until
// the piece is taken (ZELTRA_CONTINUE) or the frame is out; returns what was
// written, and the error's text in error.
Bytes feed(zeltra_encoder* e, const Bytes& piece, zeltra_end_op op, std::string* error = nullptr,
           std::size_t room = 5000) {
    Bytes written;
    Bytes out_bytes(room);
    // The input is set up once, so its pos carries over from call to call, while the output is new
    // in each round and out.pos counts that call's bytes alone.
    zeltra_in_buffer in{piece.data(), piece.size(), 0};
    for (;;) {
        zeltra_out_buffer out{out_bytes.data(), out_bytes.size(), 0};
        const std::size_t r = zeltra_encoder_compress(e, &out, &in, op);
        // Appended before the error check, so what a failing call wrote is still returned.
        written.insert(written.end(), out_bytes.data(), out_bytes.data() + out.pos);
        if (zeltra_is_error(r)) {
            if (error != nullptr) *error = zeltra_error_string(r);
            return written;
        }
        // With ZELTRA_CONTINUE the encoder may hold on to data, so the loop ends when the input is
        // taken, whatever r is. A flush or an end is finished at r == 0; with little room that can
        // take several rounds.
        if (op == ZELTRA_CONTINUE ? in.pos == in.size : r == 0) return written;
    }
}

// The frame a new encoder makes of content with these options.
Bytes fresh_frame(const Bytes& content, const zeltra_frame_options& o) {
    // The reference for the other tests: what a used, flushed or reset encoder writes is compared
    // with it byte for byte.
    zeltra_encoder* const e = zeltra_encoder_create(&o);
    const Bytes frame = feed(e, content, ZELTRA_END);
    zeltra_encoder_free(e);
    return frame;
}

frame_test::Decoded decode(const Bytes& stream, unsigned threads = 1) {
    return frame_test::decode_in_pieces(stream, threads, 0, [](std::size_t left) { return left < 3000 ? left : 3000; });
}

TEST(FrameFlush, EndsTheFrameSoThatEverythingSoFarDecodes) {
    // Pieces that end mid-block, on a block's end, and after several blocks.
    const Bytes pieces[] = {sample(100), sample(kSmallBlock - 100), noise(3 * kSmallBlock + 7), sample(1)};
    // Both thread counts have to give the same results: the frames may not depend on how many
    // workers compress the blocks.
    for (const unsigned threads : {1u, 4u}) {
        const zeltra_frame_options o = options(3, kSmallBlock, threads);
        zeltra_encoder* const e = zeltra_encoder_create(&o);
        Bytes stream, content, frames;
        for (const Bytes& piece : pieces) {
            stream = joined(stream, feed(e, piece, ZELTRA_CONTINUE));
            // Seven bytes of room are fewer than the trailer's 12, so the flush cannot finish in
            // one call and must resume where it stopped.
            const Bytes flushed = feed(e, {}, ZELTRA_FLUSH, nullptr, 7);
            stream = joined(stream, flushed);
            content = joined(content, piece);
            // Each flush ends a frame of its own: the one a new encoder
            // makes of the piece.
            frames = joined(frames, fresh_frame(piece, o));
            EXPECT_EQ(stream, frames) << "threads " << threads;
            // The whole stream so far is decoded after each flush, not just the newest frame, so
            // the earlier frames must stay readable as more follow.
            const frame_test::Decoded back = decode(stream, threads);
            EXPECT_EQ(back.error, "");
            EXPECT_TRUE(back.content == content);
            // Nothing new: nothing written, by a flush or by the end.
            EXPECT_TRUE(feed(e, {}, ZELTRA_FLUSH).empty());
        }
        // After a flush no frame is open, so the end adds no empty frame. This differs from an
        // encoder that is new or just reset, where the end does write one.
        EXPECT_TRUE(feed(e, {}, ZELTRA_END).empty());
        zeltra_encoder_free(e);
    }
}

TEST(FrameFlush, CostsTheTrailerAndTheNextHeader) {
    // Lines of a log, flushed each: 22 bytes a flush beside the lines' own blocks.
    const Bytes line = noise(80);  // stored raw: its cost is its length
    const zeltra_frame_options o = options(6, kDefaultBlockSize, 1);
    const Bytes one_frame = fresh_frame(line, o);
    zeltra_encoder* const e = zeltra_encoder_create(&o);
    std::size_t total = 0;
    for (int i = 0; i < 10; ++i) total += feed(e, line, ZELTRA_FLUSH).size();
    zeltra_encoder_free(e);
    // Each flushed line must cost as much as a frame of its own: header, block prefix, 80 raw
    // bytes and trailer. Beside the block that is 10 bytes of header and 12 of trailer, which
    // makes the 22.
    EXPECT_EQ(total, 10 * one_frame.size());
    EXPECT_EQ(one_frame.size(), kHeaderBaseSize + kBlockPrefixSize + line.size() + kTrailerSize);
    EXPECT_EQ(kHeaderBaseSize + kTrailerSize, 22u);
}

TEST(FrameFlush, WithAContentSizeOnlyWhereTheSizeHolds) {
    const Bytes content = sample(1000);
    const Bytes half(content.begin(), content.begin() + 500);
    const Bytes rest(content.begin() + 500, content.end());
    // The encoder is told to expect 1000 bytes, while the first flush comes after 500.
    const zeltra_frame_options o = options(1, kSmallBlock, 1, content.size());
    zeltra_encoder* const e = zeltra_encoder_create(&o);
    // Early: refused, and nothing is lost; the frame ends with its size.
    std::string error;
    Bytes stream = feed(e, half, ZELTRA_CONTINUE);
    // Whatever the refused flush wrote is kept in the stream, so the comparison below would show
    // any stray byte.
    stream = joined(stream, feed(e, {}, ZELTRA_FLUSH, &error));
    EXPECT_EQ(error, "content size mismatch");
    // With the second 500 bytes the declared 1000 are reached, and the same flush now ends the
    // frame.
    stream = joined(stream, feed(e, rest, ZELTRA_FLUSH));
    EXPECT_EQ(stream, fresh_frame(content, o));
    EXPECT_EQ(zeltra_frame_content_size(stream.data(), stream.size()), content.size());
    // The size was the first frame's: the next has none.
    const Bytes next = feed(e, half, ZELTRA_END);
    // Compared with a frame made without a size: had the old 1000 carried over, these 500 bytes
    // would have ended in a mismatch.
    EXPECT_EQ(next, fresh_frame(half, options(1, kSmallBlock, 1)));
    zeltra_encoder_free(e);
}

TEST(FrameReuse, EncoderMakesNewFramesAfterTheEndAndOnReset) {
    const Bytes a = sample(3 * kSmallBlock + 5);
    const Bytes b = noise(1000);
    const zeltra_frame_options unknown = options(2, kSmallBlock, 3);
    zeltra_encoder* const e = zeltra_encoder_create(&unknown);
    // The same encoder makes both frames with no reset between them; the end of one frame readies
    // it for the next.
    EXPECT_EQ(feed(e, a, ZELTRA_END), fresh_frame(a, unknown));
    EXPECT_EQ(feed(e, b, ZELTRA_END), fresh_frame(b, unknown));

    // A reset drops a frame half written and sets the next one's size.
    EXPECT_FALSE(feed(e, a, ZELTRA_CONTINUE).empty());
    EXPECT_EQ(zeltra_encoder_reset(e, b.size()), 0u);
    // The output must match a new encoder's with the size declared, so nothing of the dropped
    // content may show in its blocks or its checksum.
    EXPECT_EQ(feed(e, b, ZELTRA_END), fresh_frame(b, options(2, kSmallBlock, 3, b.size())));

    // And clears an error.
    EXPECT_EQ(zeltra_encoder_reset(e, 10), 0u);
    std::string error;
    // The last reset declared 10 bytes and b has 1000, so the encoder goes into an error, which
    // the next reset has to clear.
    feed(e, b, ZELTRA_END, &error);
    EXPECT_EQ(error, "content size mismatch");
    EXPECT_EQ(zeltra_encoder_reset(e, ZELTRA_CONTENT_SIZE_UNKNOWN), 0u);
    EXPECT_EQ(feed(e, {}, ZELTRA_END), fresh_frame({}, unknown)) << "an empty frame after a reset";
    // ZELTRA_CONTENT_SIZE_ERROR is what a failed size query gives, not a size, so passing it on is
    // refused. A null encoder gives an error too.
    EXPECT_TRUE(zeltra_is_error(zeltra_encoder_reset(e, ZELTRA_CONTENT_SIZE_ERROR)));
    EXPECT_TRUE(zeltra_is_error(zeltra_encoder_reset(nullptr, 0)));
    zeltra_encoder_free(e);
}

TEST(FrameReuse, DecoderResetsAfterAnErrorAndMidStream) {
    const Bytes content = sample(5 * kSmallBlock);
    const Bytes frame = fresh_frame(content, options(1, kSmallBlock, 1));
    // Offset 40 lies beyond the 10-byte header, inside the first block.
    const Bytes damaged = flipped(frame, 40, 0x10);
    for (const unsigned threads : {1u, 4u}) {
        zeltra_decoder* const d = zeltra_decoder_create(threads, 0);
        Bytes room(content.size());
        // The damaged stream comes first, so both intact runs depend on a decoder that has already
        // failed and been reset.
        for (const Bytes* stream : {static_cast<const Bytes*>(&damaged), &frame, &frame}) {
            zeltra_out_buffer out{room.data(), room.size(), 0};
            zeltra_in_buffer in{stream->data(), stream->size(), 0};
            std::size_t r = 1;
            while (r != 0 && !zeltra_is_error(r)) r = zeltra_decoder_decompress(d, &out, in.pos < in.size ? &in : nullptr);
            if (stream == &damaged) {
                EXPECT_EQ(zeltra_get_error_code(r), ZELTRA_ERROR_DAMAGED_BLOCK);
            } else {
                EXPECT_EQ(r, 0u) << zeltra_error_string(r);
                EXPECT_TRUE(room == content);
            }
            EXPECT_EQ(zeltra_decoder_reset(d), 0u);
            // Half a stream, its blocks in flight, then dropped.
            zeltra_in_buffer half{frame.data(), frame.size() / 2, 0};
            // With no room for output, decoded data cannot leave the decoder. That is no error,
            // and the reset has to discard what is waiting, or it would turn up in the next
            // stream.
            zeltra_out_buffer none{room.data(), 0, 0};
            EXPECT_FALSE(zeltra_is_error(zeltra_decoder_decompress(d, &none, &half)));
            EXPECT_EQ(zeltra_decoder_reset(d), 0u);
        }
        zeltra_decoder_free(d);
    }
    EXPECT_TRUE(zeltra_is_error(zeltra_decoder_reset(nullptr)));
}

TEST(FrameReuse, ContextGivesTheOneCallBytesCallAfterCall) {
    // The first message returns at the end, after longer, empty and incompressible ones, so
    // anything left over from them would show as a difference.
    const Bytes messages[] = {sample(2000), sample(2 * kDefaultBlockSize + 1), {}, noise(500), sample(2000)};
    zeltra_frame_options o = options(1, kDefaultBlockSize, 4);
    zeltra_context* const c = zeltra_context_create(&o);
    ASSERT_NE(c, nullptr);
    for (const Bytes& message : messages) {
        Bytes expected(zeltra_frame_bound(message.size(), 0));
        expected.resize(zeltra_frame_compress(expected.data(), expected.size(), message.data(), message.size(), 1));
        // The output is exactly as long as the finished frame, below what zeltra_frame_bound asks
        // for; the context must manage with that.
        Bytes frame(expected.size());
        ASSERT_EQ(zeltra_context_compress(c, frame.data(), frame.size(), message.data(), message.size()), frame.size());
        EXPECT_EQ(frame, expected);
        // Five bytes cannot hold even the 10-byte header. The frame is decoded again below, so
        // this failed call may not leave foreign bytes in it.
        EXPECT_EQ(zeltra_get_error_code(zeltra_context_compress(c, frame.data(), 5, message.data(), message.size())),
                  ZELTRA_ERROR_OUTPUT_TOO_SMALL);
        Bytes back(message.size() + 1);
        EXPECT_EQ(zeltra_context_decompress(c, back.data(), back.size(), frame.data(), frame.size()), message.size());
        // An error leaves the context as good as new.
        EXPECT_EQ(zeltra_get_error_code(zeltra_context_decompress(c, back.data(), back.size(), frame.data(), 20)),
                  ZELTRA_ERROR_UNEXPECTED_END);
        back.resize(message.size());
        EXPECT_EQ(back, message);
    }
    // The limit is a single smallest block, while the next frame uses the default block size, so
    // decoding it would need more than allowed.
    EXPECT_EQ(zeltra_context_set_memory_limit(c, kMinBlockSize), 0u);
    const Bytes big = fresh_frame(sample(kDefaultBlockSize), options(1, kDefaultBlockSize, 1));
    Bytes back(kDefaultBlockSize);
    EXPECT_EQ(zeltra_get_error_code(zeltra_context_decompress(c, back.data(), back.size(), big.data(), big.size())),
              ZELTRA_ERROR_MEMORY_LIMIT);
    zeltra_context_free(c);
    zeltra_context_free(nullptr);
    // Options out of range show as a null context at creation, while calls on a null context
    // return an error code. Freeing null does nothing.
    o.level = 13;
    EXPECT_EQ(zeltra_context_create(&o), nullptr);
    EXPECT_TRUE(zeltra_is_error(zeltra_context_compress(nullptr, back.data(), 1, back.data(), 1)));
}

TEST(FrameErrors, EveryCodeTellsItsFault) {
    const Bytes frame = fresh_frame(sample(3 * kSmallBlock), options(1, kSmallBlock, 1));
    Bytes room(4 * kSmallBlock);
    // Takes the stream by value, so braced bytes and temporaries can be passed. The room holds
    // four blocks for content of three, so the output size is not what fails here.
    const auto code_of = [&room](Bytes stream) {
        return zeltra_get_error_code(zeltra_frame_decompress(room.data(), room.size(), stream.data(), stream.size()));
    };
    const Bytes damaged = flipped(frame, 40, 0x10);
    EXPECT_EQ(code_of(damaged), ZELTRA_ERROR_DAMAGED_BLOCK);
    EXPECT_STREQ(zeltra_error_string(zeltra_frame_decompress(room.data(), room.size(), damaged.data(), damaged.size())),
                 "damaged block 1");
    // Two bytes that do not match the magic are called no frame rather than a cut one.
    EXPECT_EQ(code_of({'K', 'W'}), ZELTRA_ERROR_NOT_A_FRAME);
    EXPECT_EQ(code_of(Bytes(frame.begin(), frame.end() - 1)), ZELTRA_ERROR_UNEXPECTED_END);
    // A byte after a complete frame that cannot begin another is trailing data.
    EXPECT_EQ(code_of(joined(frame, {0})), ZELTRA_ERROR_TRAILING_DATA);
    // The last byte belongs to the checksum, so the blocks decode well and the final comparison
    // fails.
    EXPECT_EQ(code_of(flipped(frame, frame.size() - 1, 1)), ZELTRA_ERROR_CHECKSUM_MISMATCH);
    EXPECT_EQ(zeltra_get_error_code(zeltra_frame_decompress(room.data(), 10, frame.data(), frame.size())),
              ZELTRA_ERROR_OUTPUT_TOO_SMALL);
    // A block size of 5 is refused. Results that are plain sizes, such as 0 or 12345, map to no
    // error.
    EXPECT_EQ(zeltra_get_error_code(zeltra_frame_bound(1, 5)), ZELTRA_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(zeltra_get_error_code(0), ZELTRA_ERROR_NONE);
    EXPECT_EQ(zeltra_get_error_code(12345), ZELTRA_ERROR_NONE);
}

TEST(FrameOptions, AnOlderCallersSizeGetsTheDefaultsForTheRest) {
    // The first release's options had these fields only.
    const std::size_t first = offsetof(zeltra_frame_options, content_size) + sizeof(std::uint64_t);
    zeltra_frame_options o = options(3, kSmallBlock, 1, 100);
    // size tells the library how many bytes of the struct the caller knows. Here it ends after
    // content_size, and creation must still succeed without the later fields.
    o.size = first;
    zeltra_encoder* const e = zeltra_encoder_create(&o);
    EXPECT_NE(e, nullptr);
    zeltra_encoder_free(e);
    o.size = 0;
    EXPECT_EQ(zeltra_encoder_create(&o), nullptr) << "options never set by zeltra_frame_options_default";
    EXPECT_EQ(zeltra_context_create(&o), nullptr);
    // Repairs the struct whose size was 0: it gets its full size and the default level of 6 in
    // place of the 3 set above.
    zeltra_frame_options_init(&o, sizeof o);
    EXPECT_EQ(o.size, sizeof o);
    EXPECT_EQ(o.level, 6);
}

TEST(FrameQueries, HeaderFieldsAndTheContentOfAWholeStream) {
    const Bytes a = sample(2 * kSmallBlock + 3);
    const Bytes b = noise(100);
    const Bytes sized = fresh_frame(a, options(1, kSmallBlock, 1, a.size()));
    zeltra_frame_header_info info;
    ASSERT_EQ(zeltra_frame_header(sized.data(), sized.size(), &info), kSizedHeaderSize);
    EXPECT_EQ(info.version, 1u);
    EXPECT_EQ(info.flags, 1u);
    EXPECT_EQ(info.block_size, kSmallBlock);
    EXPECT_EQ(info.content_size, a.size());
    EXPECT_EQ(info.header_size, kSizedHeaderSize);
    const Bytes piped = fresh_frame(b, options(1, 2 * kSmallBlock, 1));
    // Ten bytes are enough for a frame without a content size, as its header ends there.
    ASSERT_EQ(zeltra_frame_header(piped.data(), 10, &info), kHeaderBaseSize);
    EXPECT_EQ(info.flags, 0u);
    EXPECT_EQ(info.block_size, 2 * kSmallBlock);
    EXPECT_EQ(info.content_size, ZELTRA_CONTENT_SIZE_UNKNOWN);
    // Twelve bytes cover the base header but not the whole content size that the flags announce,
    // so the header counts as cut.
    EXPECT_EQ(zeltra_get_error_code(zeltra_frame_header(sized.data(), 12, &info)), ZELTRA_ERROR_UNEXPECTED_END);
    EXPECT_EQ(zeltra_get_error_code(zeltra_frame_header("KW", 2, &info)), ZELTRA_ERROR_NOT_A_FRAME);
    // Byte 4 is the version: 1 XOR 3 gives 2.
    const Bytes version = flipped(piped, 4, 3);
    EXPECT_EQ(zeltra_get_error_code(zeltra_frame_header(version.data(), 10, &info)), ZELTRA_ERROR_UNSUPPORTED_VERSION);

    // Frames with and without a size, and an empty one.
    const Bytes stream = joined(joined(sized, piped), fresh_frame({}, options(1, kSmallBlock, 1)));
    zeltra_stream_info whole;
    ASSERT_EQ(zeltra_stream_scan(stream.data(), stream.size(), &whole), 0u);
    EXPECT_EQ(whole.content_size, a.size() + b.size());
    EXPECT_EQ(whole.frames, 3u);
    // The first frame has three blocks, two full and one of 3 bytes; the second has one and the
    // empty frame none, which makes 4.
    EXPECT_EQ(whole.blocks, 4u);
    const auto scan_code = [&whole](const Bytes& bytes) {
        return zeltra_get_error_code(zeltra_stream_scan(bytes.data(), bytes.size(), &whole));
    };
    EXPECT_EQ(scan_code(Bytes(stream.begin(), stream.end() - 3)), ZELTRA_ERROR_UNEXPECTED_END);
    EXPECT_EQ(scan_code(joined(stream, {'x'})), ZELTRA_ERROR_TRAILING_DATA);
    // No bytes at all are not a stream of zero frames but an error.
    EXPECT_EQ(scan_code({}), ZELTRA_ERROR_NOT_A_FRAME);
    // The first block, compressed, said to be shorter than its header.
    const Bytes lying = flipped(flipped(sized, kSizedHeaderSize, sized[kSizedHeaderSize] ^ 5), kSizedHeaderSize + 1,
                                sized[kSizedHeaderSize + 1]);
    // XOR with its own value ^ 5 turns the first byte of the block prefix into 5, and the second
    // becomes 0. The scan finds this from the sizes alone, without decoding the block.
    EXPECT_STREQ(zeltra_error_string(zeltra_stream_scan(lying.data(), lying.size(), &whole)), "damaged block 1");
    // Offset 10 is the start of the content-size field, so the declared size no longer agrees with
    // what the blocks add up to.
    EXPECT_EQ(scan_code(flipped(sized, 10, 1)), ZELTRA_ERROR_CONTENT_SIZE_MISMATCH);
}

}  // namespace
}  // namespace zeltra::frame

// Compact frames for small messages: their layout, the bytes they save,
// round trips through every decoding path, and what readers refuse; none of
// a compact frame's content is written before its checksum has matched.
#include <gtest/gtest.h>
#include <zeltra_frame.h>

#include <vector>

#include "codec/zeltra.h"
#include "frame/frame_format.h"
#include "frame/little_endian.h"
#include "support/frame_pieces.h"
#include "support/frame_samples.h"

namespace zeltra::frame {
namespace {

using Bytes = std::vector<std::uint8_t>;
using frame_test::decode_in_pieces;
using frame_test::noise;
using frame_test::sample;

// Runs one message through a fresh single-threaded context. The buffer takes its size from
// zeltra_frame_bound and is then cut to the n bytes written. An error code in n is no length, so
// in that case the expectation records its text and the frame comes back empty.
Bytes compress(const Bytes& content, bool compact, const zeltra_dictionary* dictionary = nullptr) {
    zeltra_frame_options o;
    zeltra_frame_options_default(&o);
    o.level = 9;
    o.threads = 1;
    // This is a request: content of more than kMaxCompactContent bytes still gets a normal frame.
    o.compact = compact ? 1 : 0;
    o.dictionary = dictionary;
    zeltra_context* c = zeltra_context_create(&o);
    Bytes frame(zeltra_frame_bound(content.size(), 0));
    const size_t n = zeltra_context_compress(c, frame.data(), frame.size(), content.data(), content.size());
    zeltra_context_free(c);
    EXPECT_FALSE(zeltra_is_error(n)) << zeltra_error_string(n);
    frame.resize(zeltra_is_error(n) ? 0 : n);
    return frame;
}

// The default of seven bytes is less than the 10-byte header, so the decoder has to gather even
// the header over two calls. No dictionary is set on this path.
frame_test::Decoded decode(const Bytes& stream, std::size_t piece = 7) {
    return decode_in_pieces(stream, 1, 0, [piece](std::size_t left) { return std::min(left, piece); });
}

// The 26 bytes are the content-size field, the block prefix, the block header and what the trailer
// holds beside the checksum. The stream words and the checksum stand in both forms.
TEST(CompactFrames, SaveTwentySixBytesAndHoldTheSameChecksum) {
    const Bytes text = sample(1500);
    const Bytes normal = compress(text, false);
    const Bytes compact = compress(text, true);
    ASSERT_EQ(compact.size() + 26, normal.size());
    const Bytes expected_head = {0x89, 'Z', 'L', 'T', 1, kFlagCompact};
    EXPECT_EQ(Bytes(compact.begin(), compact.begin() + 6), expected_head);
    // Two 16-bit little-endian sizes follow the flags: the content's at offset 6, where 1500 is
    // stored as DC 05, and the stored block's at offset 8. The second must equal the frame's
    // length less its header and checksum.
    EXPECT_EQ(load_le16(compact.data() + 6), 1500u);
    EXPECT_EQ(load_le16(compact.data() + 8), compact.size() - kHeaderBaseSize - kChecksumSize);
    // The block's stream words, without the block's header, and the XXH64
    // of the content, as the normal frame has them.
    const std::size_t words = compact.size() - kHeaderBaseSize - kChecksumSize;
    // In the normal frame the same words begin after the sized header, the block prefix and the
    // block header, so the comparison starts there and runs for the compact frame's word count.
    const std::size_t normal_words = kSizedHeaderSize + kBlockPrefixSize + ZELTRA_BLOCK_HEADER_SIZE;
    EXPECT_EQ(Bytes(compact.begin() + kHeaderBaseSize, compact.end() - kChecksumSize),
              Bytes(normal.begin() + normal_words, normal.begin() + normal_words + words));
    EXPECT_EQ(Bytes(compact.end() - kChecksumSize, compact.end()), Bytes(normal.end() - kChecksumSize, normal.end()));

    // With a dictionary, its id after the sizes.
    zeltra_dictionary* dictionary = zeltra_dictionary_create(text.data(), 700);
    const Bytes with = compress(text, true, dictionary);
    EXPECT_EQ(with[5], kFlagCompact | kFlagDictionary);
    EXPECT_EQ(load_le32(with.data() + kHeaderBaseSize), zeltra_dictionary_id(dictionary));
    // The id is in the normal dictionary frame as well, so the saving stays at 26 bytes.
    EXPECT_EQ(with.size() + 26, compress(text, false, dictionary).size());
    zeltra_decoder* d = zeltra_decoder_create(1, 0);
    zeltra_decoder_set_dictionary(d, dictionary);
    Bytes out(2000);
    zeltra_out_buffer o{out.data(), out.size(), 0};
    zeltra_in_buffer in{with.data(), with.size(), 0};
    // The whole frame goes in with one call and the output has room to spare, so 0 means that the
    // frame is complete and its content delivered.
    EXPECT_EQ(zeltra_decoder_decompress(d, &o, &in), 0u);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + o.pos), text);
    zeltra_decoder_free(d);
    EXPECT_EQ(decode(with).error, "the frame needs a dictionary");
    zeltra_dictionary_free(dictionary);
}

TEST(CompactFrames, EveryKindOfContentComesBack) {
    // Content kept raw has a known frame size: header, content and checksum, with nothing but
    // header and checksum for empty content. The length of compressed text depends on the encoder,
    // so those rows give 0.
    const struct {
        const char* name;
        Bytes content;
        std::size_t size;  // of the compact frame, 0: not checked
    } cases[] = {
        {"empty", {}, kHeaderBaseSize + kChecksumSize},
        {"one byte, raw", {'x'}, kHeaderBaseSize + 1 + kChecksumSize},
        {"noise, raw", noise(3000), kHeaderBaseSize + 3000 + kChecksumSize},
        {"text", sample(20000), 0},
        {"the largest", sample(kMaxCompactContent), 0},
    };
    for (const auto& c : cases) {
        const Bytes frame = compress(c.content, true);
        EXPECT_EQ(frame[5], kFlagCompact) << c.name;
        if (c.size != 0) {
            EXPECT_EQ(frame.size(), c.size) << c.name;
        }
        // One byte a call stops the decoder at every possible boundary; 1 MiB hands over the whole
        // frame at once, since 16-bit sizes keep it far below that.
        for (const std::size_t piece : {std::size_t{1}, std::size_t{1} << 20}) {
            const frame_test::Decoded decoded = decode(frame, piece);
            EXPECT_EQ(decoded.error, "") << c.name;
            EXPECT_EQ(decoded.content, c.content) << c.name;
        }
        // The spare byte gives the empty case a real buffer, as data() of an empty vector may be
        // null.
        Bytes out(c.content.size() + 1);
        EXPECT_EQ(zeltra_frame_decompress(out.data(), out.size(), frame.data(), frame.size()), c.content.size());
        zeltra_frame_header_info info;
        EXPECT_EQ(zeltra_frame_header(frame.data(), frame.size(), &info), kHeaderBaseSize) << c.name;
        EXPECT_EQ(info.content_size, c.content.size()) << c.name;
        zeltra_stream_info scan;
        EXPECT_EQ(zeltra_stream_scan(frame.data(), frame.size(), &scan), 0u) << c.name;
        EXPECT_EQ(scan.content_size, c.content.size()) << c.name;
        EXPECT_EQ(scan.blocks, c.content.empty() ? 0u : 1u) << c.name;
    }
    // One byte more than the compact form holds: a normal frame.
    EXPECT_EQ(compress(sample(kMaxCompactContent + 1), true)[5], kFlagContentSize);
    // Back to back with normal frames.
    const Bytes a = sample(900), b = sample(3000);
    // The stream holds 900, 3000 and 900 bytes of content in compact, normal and compact form, so
    // the decoder has to change form in both directions, with 7-byte pieces that can straddle two
    // frames.
    Bytes stream = compress(a, true);
    const Bytes second = compress(b, false);
    stream.insert(stream.end(), second.begin(), second.end());
    const Bytes third = compress(a, true);
    stream.insert(stream.end(), third.begin(), third.end());
    Bytes all = a;
    all.insert(all.end(), b.begin(), b.end());
    all.insert(all.end(), a.begin(), a.end());
    EXPECT_EQ(decode(stream).content, all);
}

TEST(CompactFrames, NothingIsWrittenBeforeTheChecksumMatches) {
    const Bytes text = sample(1500);
    const Bytes frame = compress(text, true);
    const Bytes raw_frame = compress(noise(1000), true);
    // Takes its bytes by value, so the intact frame stays usable for the next case. The offset
    // must lie inside the frame.
    const auto flipped = [](Bytes bytes, std::size_t at, std::uint8_t mask) {
        bytes[at] ^= mask;
        return bytes;
    };
    Bytes both_flags = frame;
    both_flags[5] |= kFlagContentSize;
    // How the size cases work: the stored size of 1500 bytes of text is below 0x4000, so flipping
    // 0x40 in its high byte makes it at least 16384, more than the content. XOR of a byte with
    // itself gives zero, which clears both bytes for the stored size of 0.
    const struct {
        const char* name;
        Bytes stream;
        std::string error;
    } cases[] = {
        {"checksum", flipped(frame, frame.size() - 1, 0x10), "checksum mismatch"},
        // A raw block has nothing but the checksum to tell damage.
        {"raw content", flipped(raw_frame, 500, 0x01), "checksum mismatch"},
        {"cut before the checksum", Bytes(frame.begin(), frame.end() - 3), "unexpected end of input"},
        {"stored longer than the content", flipped(frame, 9, 0x40), "damaged block"},
        {"stored 0", flipped(flipped(frame, 8, frame[8]), 9, frame[9]), "damaged block"},
        {"with the content-size flag", both_flags, "unknown format flags"},
    };
    for (const auto& c : cases) {
        const frame_test::Decoded decoded = decode(c.stream);
        EXPECT_EQ(decoded.error, c.error) << c.name;
        EXPECT_TRUE(decoded.content.empty()) << c.name;
    }
    // Damage in the stream words: whatever the decoder makes of them, no
    // byte comes out unchecked.
    for (std::size_t at = kHeaderBaseSize; at < frame.size() - kChecksumSize; at += 37) {
        const frame_test::Decoded decoded = decode(flipped(frame, at, 0x08));
        // The text of the error is left open, because a flipped bit may be caught while the block
        // is decoded or not before the checksum is compared.
        EXPECT_NE(decoded.error, "") << at;
        EXPECT_TRUE(decoded.content.empty()) << at;
    }
}

}  // namespace
}  // namespace zeltra::frame

// The three decoders on blocks built token by token: every block goes through
// decompress_fast, decompress_small and decompress_bounded, each in guarded
// memory (the block and the output buffer end at an inaccessible page), and
// all three must give the same result and the same output bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "codec/format/block_format.h"
#include "codec/format/checksum.h"
#include "codec/zeltra.h"
#include "support/block_builder.h"
#include "support/decode_harness.h"

namespace zeltra::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The whole output buffer of output_size bytes after `written` was decoded.
Bytes buffer_after(const Bytes& written, std::size_t output_size) {
    Bytes buffer(output_size, kOutputFill);
    std::copy_n(written.begin(), std::min(written.size(), output_size), buffer.begin());
    return buffer;
}

// Every decoder, with an output buffer of the header's size, gives result
// and leaves `written` followed by the untouched fill in the buffer.
void expect_all_decoders(const Bytes& block, std::uint32_t result, const Bytes& written) {
    const std::size_t output_size = header_size(block);
    const Bytes expected = buffer_after(written, output_size);
    for (Decoder decoder : kAllDecoders) {
        const Decoded decoded = decode_with(decoder, block, output_size);
        EXPECT_EQ(decoded.result, result) << decoder_name(decoder);
        EXPECT_TRUE(decoded.output == expected)
            << decoder_name(decoder) << "\n got      " << hex(decoded.output) << "\n expected "
            << hex(expected);
    }
}

// decompress_fast and decompress_small agree on a block outside what
// compress_block writes; decompress_bounded refuses it.
void expect_unbounded_agree_and_bounded_refuses(const Bytes& block, std::size_t output_size) {
    const Decoded fast = decode_with(Decoder::kFast, block, output_size);
    const Decoded small = decode_with(Decoder::kSmall, block, output_size);
    EXPECT_EQ(fast.result, small.result);
    EXPECT_TRUE(fast.output == small.output)
        << "\n fast  " << hex(fast.output) << "\n small " << hex(small.output);
    EXPECT_EQ(decode_with(Decoder::kBounded, block, output_size).result, 0u);
}

const Bytes kWorkedExample = {0x4B, 0x57, 0x14, 0x00, 0x00, 0x00, 0x22, 0x32, 0x32,
                              0x32, 0x70, 0x51, 0xD8, 0x20, 0x00, 0x00, 0x00, 0x90};

TEST(Decode, WorkedExampleGivesTwentyA) {
    expect_all_decoders(kWorkedExample, 20, Bytes(20, 'a'));
}

TEST(Decode, WorkedExampleIsWhatTheBuilderWrites) {
    BlockBuilder b;
    b.literal_width_change(8).literal(0x61).repeat_match(18).near_byte(2).end_marker();
    EXPECT_EQ(b.stream_bits(), 49u);
    EXPECT_EQ(b.expected(), Bytes(20, 'a'));
    EXPECT_EQ(b.finish(), kWorkedExample);
}

// ---------------------------------------------------------------------------
// The grammar, token by token. Each case lays down tokens; the builder's
// model gives the bytes they decode to.

struct GrammarCase {
    const char* name;
    std::function<void(BlockBuilder&)> build;
};

void history(BlockBuilder& b, std::size_t runs, std::uint32_t seed) {
    b.literal_width_change(8).literal_block(random_bytes(256 * runs, seed));
}

// A Match with the given offset and length code, checked against the bias
// the offset's band must give (the format's band table, not the builder's).
void band_edge(BlockBuilder& b, std::uint32_t offset, std::uint32_t bias) {
    history(b, (offset + 300) / 256 + 1, offset);
    const std::size_t before = b.expected().size();
    for (std::uint32_t code : {2u, 3u, 9u}) {
        const std::size_t start = b.expected().size();
        b.match((offset >> 8) + 3, offset & 0xFF, 8, code);
        EXPECT_EQ(b.expected().size() - start, code + bias) << "offset " << offset;
        b.literal(0x11);
    }
    // A RepeatMatch takes no bias, and the Match set last_offset.
    b.repeat_match(2);
    EXPECT_EQ(b.expected().size() - before, 2 + bias + 3 + bias + 9 + bias + 3 + 2u);
    b.end_marker();
}

const GrammarCase kGrammarCases[] = {
    {"EmptyStream", [](BlockBuilder& b) { b.end_marker(); }},
    {"OnlyWidthChanges",
     [](BlockBuilder& b) {
         b.literal_width_change(7, 3).literal_width_change(8).index_width_change(1, 9).end_marker();
     }},
    {"LiteralsAtWidth8",
     [](BlockBuilder& b) {
         b.literal_width_change(8);
         for (std::uint32_t v : {0x00u, 0x01u, 0x7Fu, 0x80u, 0xFEu, 0xFFu}) b.literal(v);
         b.end_marker();
     }},
    {"Width7WithWrappingBase",
     [](BlockBuilder& b) {
         b.literal_width_change(7, 0xF0).literal(0x20);
         EXPECT_EQ(b.expected().back(), 0x10);
         b.literal(0x00).literal(0x0F).literal(0x10).literal(0x7F);
         EXPECT_EQ(b.expected(), (Bytes{0x10, 0xF0, 0xFF, 0x00, 0x6F}));
         b.end_marker();
     }},
    {"WidthChangesBackAndForth",
     [](BlockBuilder& b) {
         b.literal_width_change(7, 0x41).literal(1).literal_width_change(8).literal(0xC3);
         b.literal_width_change(7, 0).literal(0x7F).literal_width_change(7, 0xFF).literal(1);
         EXPECT_EQ(b.expected(), (Bytes{0x42, 0xC3, 0x7F, 0x00}));
         b.end_marker();
     }},
    {"ZeroByteAndEveryNearByte",
     [](BlockBuilder& b) {
         b.literal_width_change(8).zero_byte();
         for (std::uint32_t v = 1; v <= 14; ++v) b.literal(v * 17);
         for (std::uint32_t k = 2; k <= 15; ++k) b.near_byte(k).zero_byte();
         b.end_marker();
     }},
    {"RepeatMatchBeforeAnyBackReferenceCopiesFromOneBack",
     [](BlockBuilder& b) {
         b.literal_width_change(8).literal('x').repeat_match(4);
         EXPECT_EQ(b.expected(), Bytes(5, 'x'));
         b.end_marker();
     }},
    {"LongRepeatOfOneByte",
     [](BlockBuilder& b) {
         b.literal_width_change(8).literal('z').repeat_match(100000).literal('y');
         EXPECT_EQ(b.expected().size(), 100002u);
         b.end_marker();
     }},
    {"NearByteLeavesLastOffset",
     [](BlockBuilder& b) {
         history(b, 1, 7);
         b.match_at(200, 5).near_byte(5).repeat_match(3);
         EXPECT_EQ(b.last_offset(), 200u);
         b.short_match(9, 1).near_byte(2).repeat_match(7).end_marker();
     }},
    {"LiteralBlockOfOneRun",
     [](BlockBuilder& b) {
         b.literal_width_change(7, 0x30).literal(5).zero_byte();
         b.literal_block(random_bytes(256, 1));
         b.literal(6).short_match(3, 2).end_marker();
         EXPECT_EQ(b.expected().size(), 2 + 256 + 1 + 4u);
     }},
    {"LiteralBlockOfTwoRuns",
     [](BlockBuilder& b) {
         b.literal_width_change(8).literal(0xAA);
         b.literal_block(random_bytes(512, 2));
         b.near_byte(3).literal_block(random_bytes(256, 3)).repeat_match(300).end_marker();
         EXPECT_EQ(b.expected().size(), 1 + 512 + 1 + 256 + 300u);
     }},
    {"LiteralBlocksAtEveryBitPhase",
     [](BlockBuilder& b) {
         b.literal_width_change(8);
         for (std::uint32_t phase = 0; phase < 32; ++phase) {
             b.literal_block(random_bytes(256, 100 + phase)).literal(phase);
             if (phase % 3 == 0) b.zero_byte();
         }
         b.end_marker();
     }},
    {"EveryShortMatch",
     [](BlockBuilder& b) {
         history(b, 1, 4);
         for (std::uint32_t o = 1; o <= 127; ++o)
             for (std::uint32_t m = 0; m <= 3; ++m) b.short_match(o, m).literal(o + m);
         b.end_marker();
     }},
    {"ShortMatchesRepeatPatterns",
     [](BlockBuilder& b) {
         b.literal_width_change(8).literal('a').short_match(1, 3).literal('b').short_match(2, 3);
         b.literal('c').short_match(3, 3).repeat_match(40);
         b.end_marker();
     }},
    {"IndexWidthChangeWith4Bits",
     [](BlockBuilder& b) {
         history(b, 2, 5);
         b.index_width_change(1, 4).match_at(100, 30).match_at(7, 6).match_at(300, 2);
         EXPECT_EQ(b.index_width(), 4u);
         b.index_width_change(1, 9).match_at(400, 3).index_width_change(1, 10).match_at(3, 9);
         b.end_marker();
     }},
    {"IndexWidthChangeWith5Bits",
     [](BlockBuilder& b) {
         history(b, 8, 6);
         b.index_width_change(2, 17).match_at(1500, 40).match_at(2040, 3);
         EXPECT_EQ(b.index_width(), 17u);
         b.end_marker();
     }},
    {"IndexWidthChangeWith6Bits",
     [](BlockBuilder& b) {
         history(b, 8, 8);
         b.index_width_change(3, 20).match_at(1700, 4).index_width_change(3, 31);
         b.match_at(2000, 12).index_width_change(3, 1).match_at(5, 6).match_at(1000, 5);
         b.end_marker();
     }},
    {"BandEdge127", [](BlockBuilder& b) { band_edge(b, 127, 4); }},
    {"BandEdge128", [](BlockBuilder& b) { band_edge(b, 128, 0); }},
    {"BandEdge638", [](BlockBuilder& b) { band_edge(b, 638, 0); }},
    {"BandEdge639", [](BlockBuilder& b) { band_edge(b, 639, 1); }},
    {"BandEdge14334", [](BlockBuilder& b) { band_edge(b, 14334, 1); }},
    {"BandEdge14335", [](BlockBuilder& b) { band_edge(b, 14335, 2); }},
    {"BandEdge65535", [](BlockBuilder& b) { band_edge(b, 65535, 2); }},
    {"BandEdge65536", [](BlockBuilder& b) { band_edge(b, 65536, 3); }},
    {"MatchesOfEveryShortOffsetAndLength",
     [](BlockBuilder& b) {
         history(b, 1, 9);
         for (std::uint32_t offset = 1; offset <= 40; ++offset)
             for (std::uint32_t length = 6; length <= 70; length += 1 + length / 8)
                 b.match_at(offset, length).literal(length);
         b.end_marker();
     }},
    {"LongMatchesAndRepeats",
     [](BlockBuilder& b) {
         history(b, 40, 10);
         b.match_at(10000, 5000).match_at(9, 777).match_at(1, 1000).match_at(16, 4096);
         b.repeat_match(33).match_at(3000, 2999).match_at(20000, 4).repeat_match(65).end_marker();
     }},
    {"GammaWithThirtyOneDataBitsIsAccepted",
     [](BlockBuilder& b) {
         // Class value 2^31 + 3 has 31 data bits; shifted left by an index
         // width of 1 it wraps to 0, so the offset is the low bit: 1.
         b.literal_width_change(8).literal(0x5A).index_width_change(1, 1);
         b.match(0x80000003u, 1, 1, 5);
         EXPECT_EQ(b.last_offset(), 1u);
         b.end_marker();
         EXPECT_EQ(b.expected(), Bytes(10, 0x5A));
     }},
};

void PrintTo(const GrammarCase& grammar_case, std::ostream* os) { *os << grammar_case.name; }

class GrammarTest : public ::testing::TestWithParam<GrammarCase> {};

TEST_P(GrammarTest, EveryDecoderGivesTheModelledBytes) {
    for (bool with_checksum : {true, false}) {
        BlockBuilder b;
        GetParam().build(b);
        ASSERT_TRUE(b.expected_known());
        const Bytes block = b.finish(with_checksum);
        const auto size = static_cast<std::uint32_t>(b.expected().size());
        ASSERT_EQ(header_size(block), size);
        // A block is the header and whole words, up to the word of the
        // EndMarker's last bit.
        EXPECT_EQ(block.size(), kBlockHeaderSize + (b.stream_bits() + 31) / 32 * 4);
        SCOPED_TRACE(with_checksum ? "with checksum" : "without checksum");
        expect_all_decoders(block, size, b.expected());
    }
}

INSTANTIATE_TEST_SUITE_P(Tokens, GrammarTest, ::testing::ValuesIn(kGrammarCases),
                         [](const ::testing::TestParamInfo<GrammarCase>& case_info) {
                             return std::string(case_info.param.name);
                         });

// ---------------------------------------------------------------------------
// The end of the stream.

TEST(Decode, EndMarkerEndingOnAWordBoundaryReadsNoFurtherWord) {
    // Literals of 9 bits until the EndMarker ends on the last bit of a word,
    // once on the first word and once on a later one. The block lies at the
    // very end of its guarded buffer: loading one more word faults.
    for (std::uint32_t words : {1u, 2u, 7u}) {
        BlockBuilder b;
        b.literal_width_change(8);
        while ((b.stream_bits() + 12) % 32 != 0 || b.stream_bits() + 12 < 32 * words)
            b.literal(static_cast<std::uint32_t>(b.stream_bits()));
        b.end_marker();
        const Bytes block = b.finish();
        ASSERT_EQ(block.size(), kBlockHeaderSize + b.stream_bits() / 8);
        expect_all_decoders(block, static_cast<std::uint32_t>(b.expected().size()), b.expected());
    }
}

TEST(Decode, TokensEndingOnWordBoundariesBeforeTheEnd) {
    // Every token kind ending exactly on a word's last bit, then more tokens.
    const std::function<void(BlockBuilder&)> tokens[] = {
        [](BlockBuilder& b) { b.literal(0x33); },
        [](BlockBuilder& b) { b.zero_byte(); },
        [](BlockBuilder& b) { b.near_byte(2); },
        [](BlockBuilder& b) { b.short_match(1, 2); },
        [](BlockBuilder& b) { b.repeat_match(5); },
        [](BlockBuilder& b) { b.match_at(2, 7); },
        [](BlockBuilder& b) { b.index_width_change(1, 8); },
        [](BlockBuilder& b) { b.literal_width_change(8); },
        [](BlockBuilder& b) { b.literal_block(random_bytes(256, 11)); },
    };
    for (std::size_t t = 0; t < std::size(tokens); ++t) {
        for (std::uint32_t shift = 0; shift < 32; ++shift) {
            BlockBuilder b;
            b.literal_width_change(8).literal(1).literal(2);
            for (std::uint32_t i = 0; i < shift; ++i) b.literal(i);
            tokens[t](b);
            b.literal(0x44).end_marker();
            const Bytes block = b.finish();
            SCOPED_TRACE("token " + std::to_string(t) + " shift " + std::to_string(shift));
            expect_all_decoders(block, static_cast<std::uint32_t>(b.expected().size()),
                                b.expected());
        }
    }
}

TEST(Decode, EveryTokenBeforeAnEndMarkerThatEndsOnAWordBoundary) {
    // Each kind of token right before an EndMarker that ends on a word's
    // last bit, the block at the very end of its guarded buffer: reading the
    // token must not load a word that the EndMarker does not reach.
    const std::function<void(BlockBuilder&)> tokens[] = {
        [](BlockBuilder& b) { b.literal(0x33); },
        [](BlockBuilder& b) { b.literal_width_change(7, 0x80).literal(0x7F); },
        [](BlockBuilder& b) { b.zero_byte(); },
        [](BlockBuilder& b) { b.near_byte(9); },
        [](BlockBuilder& b) { b.short_match(3, 1); },
        [](BlockBuilder& b) { b.repeat_match(2); },
        [](BlockBuilder& b) { b.repeat_match(1000); },
        [](BlockBuilder& b) { b.match_at(7, 6); },
        [](BlockBuilder& b) { b.match_at(300, 70); },
        [](BlockBuilder& b) { b.index_width_change(3, 20); },
        [](BlockBuilder& b) { b.literal_width_change(8); },
        [](BlockBuilder& b) { b.literal_width_change(7, 1); },
        [](BlockBuilder& b) { b.literal_block(random_bytes(256, 13)); },
        [](BlockBuilder& b) { b.literal_block(random_bytes(512, 14)); },
    };
    for (std::size_t t = 0; t < std::size(tokens); ++t) {
        for (std::uint32_t extra_words = 0; extra_words < 3; ++extra_words) {
            // Find how many leading literals put the EndMarker's end on a
            // word boundary, by building the stream once with none.
            std::uint64_t token_bits;
            {
                BlockBuilder probe;
                probe.literal_width_change(8);
                for (int i = 0; i < 300; ++i) probe.literal(static_cast<std::uint32_t>(i));
                const std::uint64_t before = probe.stream_bits();
                tokens[t](probe);
                token_bits = probe.stream_bits() - before;
            }
            std::uint32_t literals = 300 + 32 * extra_words;
            while ((9 + 9 * literals + token_bits + 12) % 32 != 0) ++literals;
            BlockBuilder b;
            b.literal_width_change(8);
            for (std::uint32_t i = 0; i < literals; ++i) b.literal(i);
            tokens[t](b);
            b.end_marker();
            ASSERT_EQ(b.stream_bits() % 32, 0u);
            const Bytes block = b.finish();
            ASSERT_EQ(block.size(), kBlockHeaderSize + b.stream_bits() / 8);
            SCOPED_TRACE("token " + std::to_string(t));
            expect_all_decoders(block, static_cast<std::uint32_t>(b.expected().size()),
                                b.expected());
        }
    }
}

// ---------------------------------------------------------------------------
// Header failures and the checksum.

Bytes sample_block(bool with_checksum = true) {
    BlockBuilder b;
    b.literal_width_change(7, 0x60).literal(1).literal(2).literal(3).short_match(3, 3);
    b.literal_block(random_bytes(256, 12)).repeat_match(20).zero_byte().end_marker();
    return b.finish(with_checksum);
}

Bytes sample_output() {
    BlockBuilder b;
    b.literal_width_change(7, 0x60).literal(1).literal(2).literal(3).short_match(3, 3);
    b.literal_block(random_bytes(256, 12)).repeat_match(20).zero_byte().end_marker();
    return b.expected();
}

TEST(Decode, WrongMagicGivesZeroAndLeavesTheOutputUntouched) {
    for (const auto& magic : {"kW", "KX", "WK", "\0\0", "KK"}) {
        Bytes block = sample_block();
        block[0] = static_cast<std::uint8_t>(magic[0]);
        block[1] = static_cast<std::uint8_t>(magic[1]);
        SCOPED_TRACE(std::string(magic, 2));
        expect_all_decoders(block, 0, {});
    }
    // Only the magic is looked at: the rest may hold anything.
    Bytes garbage = {'K', 'X', 0xFF, 0xFF, 0, 0, 1, 2, 3, 4, 0xFF, 0xFF, 0xFF, 0xFF};
    garbage[2] = 8;
    garbage[3] = 0;
    expect_all_decoders(garbage, 0, {});
}

TEST(Decode, FlippedChecksumBitGivesZeroWithTheBytesInTheBuffer) {
    const Bytes good = sample_block();
    const Bytes output = sample_output();
    expect_all_decoders(good, static_cast<std::uint32_t>(output.size()), output);
    for (std::uint32_t bit = 0; bit < 32; ++bit) {
        Bytes block = good;
        block[format::kChecksumOffset + bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
        SCOPED_TRACE("checksum bit " + std::to_string(bit));
        expect_all_decoders(block, 0, output);
    }
}

TEST(Decode, NoChecksumGivesTheBytesDecodedEvenWhenFewerThanTheHeaderSays) {
    BlockBuilder b;
    b.literal_width_change(8).literal(9).repeat_match(6).end_marker();
    const Bytes block = b.finish_with_header(100, 0);
    expect_all_decoders(block, 7, Bytes(7, 9));
}

TEST(Decode, ChecksumCoversTheHeaderSizeNotTheBytesDecoded) {
    // 7 bytes decoded, 11 in the header: the unbounded decoders check the
    // checksum over the 7 bytes and the 4 bytes of the buffer behind them,
    // whatever they hold; the bounded decoder refuses the block, since its
    // result would depend on them.
    BlockBuilder b;
    b.literal_width_change(8).literal(9).repeat_match(6).end_marker();
    const Bytes buffer = buffer_after(Bytes(7, 9), 11);
    const std::uint32_t checksum = format::block_checksum(buffer.data(), 11);
    const Bytes block = b.finish_with_header(11, checksum);
    for (Decoder decoder : {Decoder::kFast, Decoder::kSmall})
        EXPECT_EQ(decode_with(decoder, block, 11).output, buffer) << decoder_name(decoder);
    expect_unbounded_agree_and_bounded_refuses(block, 11);
    EXPECT_EQ(decode_with(Decoder::kFast, block, 11).result, 7u);
    // A checksum of the 7 bytes alone does not match.
    const std::uint32_t short_checksum = format::block_checksum(buffer.data(), 7);
    expect_all_decoders(b.finish_with_header(11, short_checksum), 0, Bytes(7, 9));
}

TEST(Decode, TrueChecksumOfZeroMeansNone) {
    // Fewer than 4 bytes: block_checksum is 0, the block carries none.
    BlockBuilder b;
    b.literal_width_change(8).literal(1).literal(2).literal(3).end_marker();
    const Bytes block = b.finish();
    EXPECT_EQ(header_checksum(block), 0u);
    expect_all_decoders(block, 3, {1, 2, 3});
}

// ---------------------------------------------------------------------------
// Blocks compress_block never writes: decompress_fast and decompress_small
// still agree, decompress_bounded refuses.

TEST(Decode, LiteralBeforeAnyWidthChange) {
    // literal_width has no value yet: the two unbounded decoders read the
    // prefix bit alone and store 0x00.
    BlockBuilder b;
    b.bits(1, 1).bits(1, 1).literal_width_change(8).literal(0x62).end_marker();
    const Bytes block = b.finish_with_header(8, 0);
    expect_unbounded_agree_and_bounded_refuses(block, 8);
    EXPECT_EQ(decode_with(Decoder::kFast, block, 8).output,
              (Bytes{0, 0, 0x62, kOutputFill, kOutputFill, kOutputFill, kOutputFill, kOutputFill}));
}

TEST(Decode, IndexWidthOfZeroOrOf32AndMore) {
    for (std::uint32_t x : {0u, 32u, 33u, 40u, 63u}) {
        BlockBuilder b;
        b.literal_width_change(8).literal(1).literal(2).literal(3);
        b.index_width_change(x < 16 ? 1 : 3, x);
        // A Match at that width: class value 3 or 4 and low bits 1.
        b.match(3, 1, x, 2).match(4, 0, x, 2).end_marker();
        SCOPED_TRACE("index width " + std::to_string(x));
        expect_unbounded_agree_and_bounded_refuses(b.finish_with_header(64, 0), 64);
    }
}

TEST(Decode, GammaWiderThan31DataBits) {
    // A RepeatMatch whose length has 32 data bits: the length keeps its low
    // 32 bits, here 3.
    BlockBuilder b;
    b.literal_width_change(8).literal(7);
    b.bits(0b01, 2).gamma(2);
    for (int bit = 31; bit >= 0; --bit) b.bits(((3u >> bit) & 1) << 1 | (bit > 0), 2);
    b.end_marker();
    expect_unbounded_agree_and_bounded_refuses(b.finish_with_header(16, 0), 16);
}

// A literal, then a Match of class value 3 with low bits 0 (offset 0) and
// length 15, and no checksum: 16 bytes whose last 15 would be whatever the
// output held.
const Bytes kOffsetZeroBlock = {0x4B, 0x57, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                0x00, 0x01, 0x58, 0xC0, 0x20, 0x00, 0x00, 0x00, 0xE0};

TEST(Decode, OffsetZeroIsRefusedByTheBoundedDecoder) {
    BlockBuilder b;
    b.literal_width_change(8).literal(1).match(3, 0, 8, 11).end_marker();
    ASSERT_EQ(b.finish_with_header(16, 0), kOffsetZeroBlock);
    // The unbounded decoders copy each byte onto itself, as they trust the
    // block; the bounded one reads no byte it has not written.
    expect_unbounded_agree_and_bounded_refuses(kOffsetZeroBlock, 16);
    BlockBuilder later;
    later.literal_width_change(8).literal(1).literal(2).match(3, 0, 8, 2).literal(3).end_marker();
    expect_unbounded_agree_and_bounded_refuses(later.finish_with_header(16, 0), 16);
}

TEST(Decode, LengthThatWrapsToZeroCopiesNothingAtTheEndOfTheOutput) {
    // Offset 639 (bias 1) with length code 2^32 - 1: a copy of 0 bytes,
    // right where the output ends. Nothing may be stored past it, not even
    // bytes rewritten with the values they hold.
    BlockBuilder b;
    b.literal_width_change(8);
    for (std::uint32_t i = 0; i < 650; ++i) b.literal(i * 7 % 256);
    b.match(5, 127, 8, 0xFFFFFFFFu).end_marker();
    ASSERT_TRUE(b.expected_known());
    ASSERT_EQ(b.expected().size(), 650u);
    expect_all_decoders(b.finish(), 650, b.expected());
}

// ---------------------------------------------------------------------------
// Random streams of valid tokens, against the builder's model.

void random_tokens(BlockBuilder& b, std::mt19937& random, std::size_t count) {
    auto pick = [&](std::uint32_t n) { return static_cast<std::uint32_t>(random() % n); };
    b.literal_width_change(8).literal(pick(256));
    for (std::size_t i = 0; i < count; ++i) {
        const auto size = static_cast<std::uint32_t>(b.expected().size());
        switch (pick(12)) {
            case 0:
            case 1: b.literal(pick(b.expected().size() % 2 ? 128 : 256)); break;
            case 2: b.zero_byte(); break;
            case 3:
                if (size >= 14) b.near_byte(2 + pick(14));
                break;
            case 4:
                if (size >= 127) b.short_match(1 + pick(127), pick(4));
                else b.short_match(1 + pick(size), pick(4));
                break;
            case 5: b.repeat_match(2 + pick(pick(2) ? 20 : 300)); break;
            case 6:
            case 7: {
                const std::uint32_t offset = 1 + pick(pick(3) ? std::min(size, 64u) : size);
                const std::uint32_t shortest = BlockBuilder::band_bias(offset) + 2;
                b.match_at(offset, shortest + pick(pick(4) ? 16 : 2000));
                break;
            }
            case 8:
                if (pick(8) == 0) b.literal_block(random_bytes(256 * (1 + pick(3)), random()));
                break;
            case 9:
                if (pick(4) == 0) {
                    if (pick(2)) b.literal_width_change(8);
                    else b.literal_width_change(7, static_cast<std::uint8_t>(pick(256)));
                }
                break;
            case 10:
                if (pick(4) == 0) b.index_width_change(1, 4 + pick(12));
                break;
            default: b.literal(pick(128)); break;
        }
    }
    b.end_marker();
}

TEST(Decode, RandomStreamsOfValidTokens) {
    std::mt19937 random(20261222);
    for (int round = 0; round < 300; ++round) {
        BlockBuilder b;
        random_tokens(b, random, 1 + random() % 400);
        ASSERT_TRUE(b.expected_known());
        const Bytes block = b.finish(round % 2 == 0);
        SCOPED_TRACE("round " + std::to_string(round));
        expect_all_decoders(block, static_cast<std::uint32_t>(b.expected().size()), b.expected());
        if (HasFailure()) break;
    }
}

}  // namespace
}  // namespace zeltra::testing

// Levels 10 to 12: the optimal parse's blocks, its exact prices, the
// matches and bridges it is offered and its coder-state plans.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "codec/encode/block_check.h"
#include "codec/encode/optimal/coder_plans.h"
#include "codec/encode/optimal/optimal_bridges.h"
#include "codec/encode/optimal/optimal_compressor.h"
#include "codec/encode/optimal/optimal_plan.h"
#include "codec/encode/optimal/stretch_matches.h"
#include "codec/encode/optimal/token_prices.h"
#include "codec/encode/search/match_finder.h"
#include "codec/encode/token_coding.h"
#include "codec/format/bit_writer.h"
#include "codec/format/block_format.h"
#include "codec/zeltra.h"
#include "support/decode_harness.h"
#include "support/encode_host.h"
#include "support/encode_samples.h"
#include "support/encode_token_trace.h"

namespace zeltra {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::SampleKind;
using test::TokenKind;

// Tests the optimal levels at two depths. The level tests compress through compress_at, hand the
// block to expect_round_trip, and read it back with trace_tokens where a certain token must
// appear. The part tests call the planner, the match gatherer, the bridge finder, the price
// functions and the coder-state plans directly, and hold them against a plain search, a dynamic
// program, the bits really written or a hand-built input. Where matches are gathered the order is
// fixed: plan first, then memory sized by the plan, then gather, whose begin arrays index the
// found matches and also feed find_bridges.
constexpr std::uint32_t kOptimalLevels[] = {10, 11, 12};

// compress_optimal returns the block's length and the last resize cuts the buffer to it, so a
// return of 0 becomes an empty vector. Callers test empty() to learn that no block was made.
Bytes compress_at(const Bytes& input, std::uint32_t level, std::uint32_t no_checksum = 0) {
    const auto size = static_cast<std::uint32_t>(input.size());
    Bytes block(get_needed_buffer_size(size));
    block.resize(encode::compress_optimal(input.data(), size, block.data(), level,
                                          test::plain_alloc, test::plain_free, no_checksum));
    return block;
}

// Every decoder gives input back from block, the bounded one with exactly
// the input's size as capacity.
void expect_round_trip(const Bytes& block, const Bytes& input, const std::string& what) {
    // An ASSERT leaves this helper but not the test that called it. It has to come first: with an
    // empty block the unsigned subtraction of the header size below would wrap around.
    ASSERT_FALSE(block.empty()) << what;
    EXPECT_LE(block.size(), input.size()) << what;
    // After the header the block is a whole number of 4-byte words.
    EXPECT_EQ((block.size() - kBlockHeaderSize) % 4, 0u) << what;
    for (const testing::Decoder decoder : testing::kAllDecoders) {
        const testing::Decoded decoded = testing::decode_with(decoder, block, input.size());
        EXPECT_EQ(decoded.result, input.size()) << what << ", " << testing::decoder_name(decoder);
        EXPECT_TRUE(decoded.output == input) << what << ", " << testing::decoder_name(decoder);
    }
}

// Whole bytes up to the writer's position count 8 bits each, and the bits still pending are added.
// A position 4 bytes past begin with 3 bits pending gives 35, so a single token can be measured
// without finishing the stream.
std::uint32_t bits_of(const format::BitWriter& writer, const std::uint8_t* begin) {
    const format::BitWriter::Mark mark = writer.mark();
    return static_cast<std::uint32_t>(mark.position - begin) * 8 + mark.pending_count;
}

TEST(OptimalLevels, RoundTripEveryKindAndSize) {
    const std::uint32_t sizes[] = {6, 7, 19, 100, 257, 1025, 5000, 70000};
    for (const std::uint32_t level : kOptimalLevels) {
        for (const SampleKind kind : test::kAllSampleKinds) {
            for (const std::uint32_t size : sizes) {
                // The seed depends on level and size, so the levels do not all see the same bytes:
                // 257 bytes at level 11 use seed 77 + 257 = 334.
                const Bytes input = test::make_sample(kind, size, level * 7 + size);
                const std::string what = std::string(test::sample_name(kind)) + " of " +
                                         std::to_string(size) + " at level " +
                                         std::to_string(level);
                const Bytes block = compress_at(input, level);
                // Having no block is a valid outcome, but just for the kinds and sizes named in
                // the else branch. For a kind such as text of 5000 bytes an empty block fails the
                // test.
                if (!block.empty()) {
                    expect_round_trip(block, input, what);
                } else {
                    // Only what cannot be made smaller gives no block.
                    EXPECT_TRUE(kind == SampleKind::kNoise || kind == SampleKind::kMixed ||
                                size < 20)
                        << what;
                }
            }
        }
    }
}

TEST(OptimalLevels, ShortInputsOfEveryLength) {
    // The shortest blocks, where the stretch and its match store are smallest.
    for (const std::uint32_t level : kOptimalLevels) {
        for (std::uint32_t size = 6; size <= 64; ++size) {
            for (const SampleKind kind : {SampleKind::kRuns, SampleKind::kText}) {
                const Bytes input = test::make_sample(kind, size, size);
                const Bytes block = compress_at(input, level);
                // At these lengths no block at all is accepted for either kind; what is checked is
                // that a block, once given, decodes to the input.
                if (!block.empty()) {
                    expect_round_trip(block, input, std::to_string(size) + " bytes");
                }
            }
        }
    }
}

TEST(OptimalLevels, SmallerThanLevelNineAndInOrder) {
    for (const SampleKind kind : {SampleKind::kText, SampleKind::kPeriodic, SampleKind::kMixed}) {
        const Bytes input = test::make_sample(kind, 200000, 5);
        // The window of 1 MiB holds the whole input of 200,000 bytes, so the comparison is about
        // the parse and not about how far back each side may look.
        const std::size_t level_nine = test::compress(input, 1u << 20).size();
        const std::size_t ten = compress_at(input, 10).size();
        const std::size_t twelve = compress_at(input, 12).size();
        // Level 10 has to win strictly, while 12 may tie with 10, because on some inputs the
        // larger effort finds nothing cheaper.
        EXPECT_LT(ten, level_nine) << test::sample_name(kind);
        EXPECT_LE(twelve, ten) << test::sample_name(kind);
    }
}

TEST(OptimalLevels, CompressLevelTakesOneToTwelve) {
    const Bytes input = test::make_sample(SampleKind::kText, 30000, 3);
    const auto size = static_cast<std::uint32_t>(input.size());
    Bytes block(get_needed_buffer_size(size));
    for (const std::uint32_t level : kOptimalLevels) {
        // The previous pass cut the vector down to its block, so it is grown to the full needed
        // size again before the next level writes into it.
        block.resize(get_needed_buffer_size(size));
        block.resize(compress_level(input.data(), size, block.data(), static_cast<int>(level)));
        EXPECT_TRUE(block == compress_at(input, level)) << level;
    }
    // A level outside the range of the function called gives 0 and no block: 13 for
    // compress_level, and 9 for compress_optimal, which leaves that level to another search.
    EXPECT_EQ(compress_level(input.data(), size, block.data(), 13), 0u);
    EXPECT_EQ(encode::compress_optimal(input.data(), size, block.data(), 9, test::plain_alloc,
                                       test::plain_free, 0),
              0u);
}

TEST(OptimalLevels, ChecksumUnlessExactlyOneAsksForNone) {
    const Bytes input = test::make_sample(SampleKind::kText, 3000, 1);
    EXPECT_EQ(testing::header_checksum(compress_at(input, 10, 1)), 0u);
    // The value 2 still stores a checksum, so the flag is compared with 1 and not merely with
    // zero. The other compressor's block carries the same checksum though its tokens come from
    // another search, so the value follows the input and not the coding.
    EXPECT_EQ(testing::header_checksum(compress_at(input, 10, 2)),
              testing::header_checksum(test::compress(input, 4096)));
}

TEST(OptimalLevels, WhatCannotShrinkGivesNothing) {
    for (std::uint32_t size = 1; size <= 5; ++size) {
        // Equal bytes are the easiest input there is, so an empty result here comes from the
        // length alone. Six bytes is where the round-trip tests above begin.
        EXPECT_TRUE(compress_at(Bytes(size, 'a'), 12).empty()) << size;
    }
    EXPECT_TRUE(compress_at(testing::random_bytes(5000, 9), 11).empty());
}

TEST(OptimalLevels, LongRunsAndFarRepeats) {
    // A long run is one RepeatMatch.
    Bytes zeros(1u << 20, 0);
    const Bytes run_block = compress_at(zeros, 10);
    expect_round_trip(run_block, zeros, "a run of zeros");
    // So small a bound leaves no room for coding the run as many separate pieces.
    EXPECT_LT(run_block.size(), 64u);

    // 1 MiB of noise, then its pieces in another order: matches from up to
    // 2 MiB back, found by the levels whose window reaches them, with index
    // widths of 16 and more.
    constexpr std::uint32_t kNoise = 1u << 20;
    constexpr std::uint32_t kPiece = 64;
    Bytes far = testing::random_bytes(kNoise, 4);
    for (std::uint32_t k = 0; k < kNoise / kPiece; ++k) {
        // 7919 is odd and the number of pieces, 16384, is a power of two, so each piece is taken
        // exactly once. For k = 3, 23757 mod 16384 is 7373, so the piece comes from byte 471,872.
        const std::uint32_t from = (k * 7919u) % (kNoise / kPiece) * kPiece;
        far.insert(far.end(), far.begin() + from, far.begin() + from + kPiece);
    }
    const Bytes far_block = compress_at(far, 11);
    expect_round_trip(far_block, far, "pieces from far back");
    // The noise itself cannot shrink, so the bound leaves about 104,857 bytes for the 16,384 moved
    // pieces, some 6.4 bytes each where literals would take 64. It holds only if nearly all the
    // pieces are found as matches.
    EXPECT_LT(far_block.size(), kNoise + kNoise / 10);
    const std::vector<test::Token> tokens = test::trace_tokens(far_block);
    // For an index width change, first holds the new width. Offsets beyond 1 MiB are cheaper with
    // a wide index, so at least one such change has to show up.
    EXPECT_TRUE(std::any_of(tokens.begin(), tokens.end(), [](const test::Token& token) {
        return token.kind == TokenKind::kIndexWidthChange && token.first >= 16;
    }));
    EXPECT_TRUE(std::any_of(tokens.begin(), tokens.end(), [](const test::Token& token) {
        return token.kind == TokenKind::kLiteralBlock;
    }));
    // Level 10 reaches less than 1 MiB back, its trees reusing their slots.
    const Bytes near_block = compress_at(far, 10);
    ASSERT_FALSE(near_block.empty());
    expect_round_trip(near_block, far, "pieces from far back, at level 10");
    // A piece is out of level 10's reach when its source lies at or before its own place in the
    // order. The moved piece with k = 60 is a copy of piece 4, so it lies 1,048,576 + 56 * 64 =
    // 1,052,160 bytes back, and level 10 has to code it some other way.
    EXPECT_GT(near_block.size(), far_block.size());
}

// A repeat as long as the level's nice length that starts a few bytes
// before a stretch ends: the parser may take it only at a length its band
// can code, though the stretch cuts it shorter than that band's shortest
// Match. Bytes of 64 values around it keep other matches short.
Bytes repeat_across_stretch_end(std::uint32_t level, std::uint32_t offset,
                                std::uint32_t before_end) {
    // Planning for 16 MiB gives the level's full stretch capacity. A plan for a short input may
    // have a smaller stretch, and the repeat would then miss the stretch end.
    const encode::OptimalPlan plan = encode::plan_optimal(1u << 24, level);
    const std::uint32_t repeat = plan.settings.nice_length;
    // The repeat starts before_end bytes ahead of the capacity and runs on past it. The offset
    // must not exceed this position, or the source would begin before the input.
    const std::uint32_t at = plan.stretch_capacity - before_end;
    Bytes input(at + repeat);
    std::uint32_t state = 12345;
    for (std::uint8_t& byte : input) {
        state = state * 1103515245u + 12345u;
        // The high bits of the generator are used because the low bits of such a generator repeat
        // after few steps. The values run from '0' (48) to 111, which fit the narrower literal
        // width.
        byte = static_cast<std::uint8_t>('0' + (state >> 16) % 64);
    }
    std::copy_n(input.begin() + (at - offset), repeat, input.begin() + at);
    return input;
}

TEST(OptimalLevels, LongMatchCutShortByTheStretchEnd) {
    // Band biases 1, 2 and 3, cut to one byte and two bytes short of their
    // shortest Match (length codes 1 and 0).
    const struct {
        // Selects the band and so the bias: 1 for 700, 2 for 20000, 3 for 70000. The shortest
        // Match of a band is its bias plus 2 bytes.
        std::uint32_t offset;
        // The bytes of the repeat that still fall into the stretch. For offset 20000 the shortest
        // Match is 4 bytes, so 3 bytes give length code 3 - 2 = 1 and 2 bytes give code 0, and
        // neither can be written as a Match.
        std::uint32_t before_end;
    } cases[] = {{700, 2}, {20000, 2}, {20000, 3}, {70000, 3}, {70000, 4}};
    for (const std::uint32_t level : kOptimalLevels) {
        for (const auto& c : cases) {
            const Bytes input = repeat_across_stretch_end(level, c.offset, c.before_end);
            // An empty block fails inside expect_round_trip, so these inputs must both shrink and
            // decode.
            expect_round_trip(compress_at(input, level), input,
                              "offset " + std::to_string(c.offset) + ", " +
                                  std::to_string(c.before_end) + " bytes before the end, level " +
                                  std::to_string(level));
        }
    }
}

TEST(OptimalLevels, ALiteralPairChangeComesBeforeEveryLiteral) {
    // Text, then bytes that need width 8, then text again.
    Bytes input = test::make_sample(SampleKind::kText, 3000, 2);
    const Bytes noise = testing::random_bytes(600, 3);
    input.insert(input.end(), noise.begin(), noise.end());
    const Bytes more = test::make_sample(SampleKind::kText, 3000, 8);
    input.insert(input.end(), more.begin(), more.end());
    const Bytes block = compress_at(input, 12);
    expect_round_trip(block, input, "text around noise");
    // Width 0 stands for no pair yet. The loop replays the pair as a decoder would hold it, so
    // each Literal is judged by the latest change before it.
    std::uint32_t width = 0;
    std::uint32_t base = 0;
    std::uint32_t changes = 0;
    for (const test::Token& token : test::trace_tokens(block)) {
        if (token.kind == TokenKind::kLiteralWidthChange) {
            width = token.first;
            base = token.second;
            ++changes;
        } else if (token.kind == TokenKind::kLiteral) {
            ASSERT_NE(width, 0u) << "a Literal before any pair";
            // Width 8 codes any byte, while a narrower pair reaches the 128 values from its base
            // on: base 10 covers 10 to 137. The test for first >= base has to come before the
            // subtraction, which would wrap for a smaller byte.
            EXPECT_TRUE(width == 8 || (token.first >= base && token.first - base < 128));
        }
    }
    // One change must come before the first Literal, and a second shows that the pair also moved
    // between the text and the noise.
    EXPECT_GE(changes, 2u);
}

TEST(OptimalLevels, ObtainsTwoBlocksAndReturnsThem) {
    const Bytes input = test::make_sample(SampleKind::kMixed, 300000, 6);
    const auto size = static_cast<std::uint32_t>(input.size());
    Bytes block(get_needed_buffer_size(size));
    for (const std::uint32_t level : kOptimalLevels) {
        const encode::OptimalPlan plan = encode::plan_optimal(size, level);
        // 0 refuses nothing, 1 the first request and 2 the second. With 1 the compressor must stop
        // after a single request; with 2 it must still return the finder's block it already holds.
        for (std::uint32_t refuse = 0; refuse <= 2; ++refuse) {
            test::reset_host_log(refuse);
            const std::uint32_t length = encode::compress_optimal(
                input.data(), size, block.data(), level, test::recording_alloc,
                test::recording_free, 0);
            const test::HostLog& log = test::host_log();
            EXPECT_EQ(length == 0, refuse != 0) << level << ", refusing " << refuse;
            EXPECT_EQ(log.requested.size(), refuse == 1 ? 1u : 2u);
            EXPECT_EQ(log.requested[0], plan.finder_bytes);
            if (log.requested.size() > 1) {
                EXPECT_EQ(log.requested[1], plan.parser_bytes);
            }
            // Sorted copies are compared because the order of release does not matter, only that
            // what was obtained and what was released are the same pointers. A pointer released
            // twice or kept back makes the lists differ.
            std::vector<void*> released = log.released;
            std::vector<void*> obtained = log.obtained;
            std::sort(released.begin(), released.end());
            std::sort(obtained.begin(), obtained.end());
            EXPECT_TRUE(released == obtained);
        }
        // The finder's 16 bytes a position within the window and its keys;
        // the parser's stretch, whatever the input's length.
        const auto finder = [&](std::uint32_t window) {
            return (65536 + encode::tree_root_count(window)) * 4 + 16 * window;
        };
        // The input of 300,000 bytes is shorter than each level's window, so its own length serves
        // as the window: 4,800,000 bytes for the positions, plus the keys.
        EXPECT_EQ(plan.finder_bytes, finder(size)) << level;
        // For a huge input the level's window is the limit: 1 MiB at level 10 and 4 MiB at 11 and
        // 12, so 16 and 64 MiB for the positions.
        EXPECT_EQ(encode::plan_optimal(1u << 30, level).finder_bytes,
                  finder(level == 10 ? 1u << 20 : 4u << 20))
            << level;
        const std::uint32_t parser_limit[] = {16u << 20, 19u << 20, 35u << 20};
        EXPECT_EQ(encode::plan_optimal(1u << 30, level).parser_bytes, plan.parser_bytes) << level;
        EXPECT_LE(plan.parser_bytes, parser_limit[level - 10]) << level;
    }
    // A short input gets a smaller stretch, so the parser's request falls far below the level's
    // limit. A level that does not exist plans 0 bytes.
    EXPECT_LT(encode::plan_optimal(1000, 12).parser_bytes, 300000u);
    EXPECT_EQ(encode::plan_optimal(1000, 13).finder_bytes, 0u);
}

TEST(BlockCheck, PassesOnlyABlockThatGivesTheInputBack) {
    const Bytes input = test::make_sample(SampleKind::kText, 5000, 3);
    const Bytes block = compress_at(input, 10);
    const auto size = static_cast<std::uint32_t>(input.size());
    const auto passes = [&](const Bytes& candidate, AllocCallback alloc) {
        // The candidate's own length goes in beside the input's, so a block is judged both by
        // whether it decodes and by what comes out.
        return encode::block_decodes_to(candidate.data(),
                                        static_cast<std::uint32_t>(candidate.size()),
                                        input.data(), size, alloc, test::plain_free);
    };
    EXPECT_TRUE(passes(block, test::plain_alloc));
    Bytes damaged = block;
    // One flipped bit in the middle of the block is enough to make it fail.
    damaged[damaged.size() / 2] ^= 0x10;
    EXPECT_FALSE(passes(damaged, test::plain_alloc));
    // This is a sound block of another text with the same length. It decodes without error, so
    // only a comparison with the input can turn it down.
    EXPECT_FALSE(passes(compress_at(test::make_sample(SampleKind::kText, 5000, 4), 10),
                        test::plain_alloc));
    // Unchecked is not passed.
    EXPECT_FALSE(passes(block, [](std::uint32_t) -> void* { return nullptr; }));
}

TEST(TokenPrices, MatchTheBitsWritten) {
    std::uint8_t buffer[64];
    // Runs one write on a fresh writer over the same buffer and returns the bits it produced, so
    // nothing carries over from one measurement to the next.
    const auto written = [&](auto write) {
        format::BitWriter writer(buffer, buffer + sizeof buffer);
        write(writer);
        return bits_of(writer, buffer);
    };
    // The values sit on both sides of the limits: 127 and 128 for the ShortMatch, then 638/639,
    // 14334/14335 and 65535/65536 where the bias changes.
    const std::uint32_t offsets[] = {1, 5, 127, 128, 300, 638, 639, 14334, 14335, 65535, 65536,
                                     1000000, 16777215};
    const std::uint32_t lengths[] = {2, 3, 5, 6, 7, 8, 65, 1000, 100000};
    for (const std::uint32_t width : {1u, 8u, 10u, 15u, 16u, 24u}) {
        for (const std::uint32_t offset : offsets) {
            for (const std::uint32_t length : lengths) {
                const std::uint32_t bias = format::offset_bias(offset);
                // Leaves out pairs that no token can code. Offset 65536 has bias 3, so lengths 2
                // and 3 fall below its shortest Match of 5. Offsets up to 127 with up to 5 bytes
                // stay in, since a ShortMatch codes them whatever the bias.
                if (length < bias + 2 && !(offset <= 127 && length <= 5)) continue;
                // The last field is the last offset. Offset 300 equals it and becomes a
                // RepeatMatch; the others meet 7, which is not in the list, so none of them turns
                // into a repeat by accident. The state is made anew for each pair, so one coding
                // cannot affect the next.
                encode::CoderState state{8, 0, width, offset == 300 ? 300u : 7u};
                if (offset == 7) continue;
                const std::uint32_t bits = written([&](format::BitWriter& writer) {
                    encode::code_match(writer, state, offset, length);
                });
                std::uint32_t expected;
                if (offset == 300) {
                    expected = encode::price::repeat_match(length);
                } else if (offset <= 127 && length <= 5) {
                    expected = encode::price::kShortMatch;
                } else {
                    // The length is coded less the bias of its band: at offset 1,000,000 with bias
                    // 3, a length of 1000 pays for gamma(997).
                    expected = encode::price::match_offset(offset, width) +
                               encode::price::gamma(length - bias);
                }
                EXPECT_EQ(bits, expected) << offset << " " << length << " " << width;
            }
        }
        EXPECT_EQ(written([&](format::BitWriter& writer) {
                      encode::write_index_width_change(writer, width);
                  }),
                  encode::price::index_width_change(width));
    }
    // The price takes the width alone, so the base of 0 written here stands for any base.
    for (const std::uint32_t width : {7u, 8u}) {
        EXPECT_EQ(written([&](format::BitWriter& writer) {
                      encode::write_literal_width_change(writer, width, 0);
                  }),
                  encode::price::literal_width_change(width));
    }
}

// The matches gathered for a stretch against a plain search: for each
// length, the nearest earlier position agreeing in at least that many bytes,
// the longest extended when it reaches the nice length, and nothing for the
// positions such a match covers; then the farther positions agreeing in four
// bytes or more, beyond the nearest one.
TEST(StretchMatches, TheNearestOffsetOfEveryLength) {
    for (const std::uint32_t alphabet : {2u, 4u, 26u}) {
        Bytes input = testing::random_bytes(3000, alphabet);
        for (std::uint8_t& byte : input) byte = static_cast<std::uint8_t>('a' + byte % alphabet);
        // Stretches repeated, for matches past the finder's key and the
        // nice length (and short of the length whose inside goes unsearched).
        std::copy(input.begin(), input.begin() + 120, input.begin() + 2000);
        std::copy(input.begin() + 100, input.begin() + 190, input.begin() + 1000);
        const auto size = static_cast<std::uint32_t>(input.size());
        // The first window is larger than the 3000 bytes, the second smaller. With 1024 the copy
        // at 1000, which lies 900 back, can be found, while the one at 2000 lies 2000 back and is
        // out of reach.
        for (const std::uint32_t window : {1u << 12, 1u << 10}) {
            const encode::OptimalSettings settings{
                window, 1000, 100, 1, 1, 3, 0, encode::kWholeTree, 0, 0};
            const encode::OptimalPlan plan = encode::plan_optimal(size, settings);
            // 64-bit elements give the finder 8-byte alignment, and the extra element covers the
            // remainder of the division. The vector owns the memory, so it has to outlive the
            // StretchMatches built on it.
            std::vector<std::uint64_t> memory(plan.finder_bytes / 8 + 1, 0);
            encode::StretchMatches stretch(input.data(), plan,
                                           encode::FinderMemory(memory.data(), plan));
            const std::uint32_t capacity = size * 12 + 200;
            // One entry more than there are positions, because the end of a position's matches is
            // read from begin[p + 1], also for the last one.
            std::vector<std::uint32_t> begin(size + 1), alternative_begin(size + 1);
            std::vector<encode::StretchMatch> found(capacity);
            ASSERT_EQ(stretch.gather(0, size, capacity, begin.data(), alternative_begin.data(),
                                     found.data()),
                      size);
            // The end of the latest match taken whole. Positions before it expect no matches at
            // all, neither nearest nor farther ones.
            std::uint32_t covered_until = 0;
            for (std::uint32_t p = 0; p < size; ++p) {
                // Taken before the search below, which may raise covered_until past p itself. The
                // position where a long match starts still has its farther matches, and only those
                // after it are covered.
                const bool covered = p < covered_until;
                std::vector<encode::StretchMatch> expected;
                // Starting at 1 makes 2 bytes the shortest match expected.
                std::uint32_t best = 1;
                const std::uint32_t nice = std::min(size - p, settings.nice_length);
                for (std::uint32_t offset = 1; p >= covered_until && offset <= p && offset < window;
                     ++offset) {
                    std::uint32_t length = encode::agreement(&input[p], &input[p - offset], 0, nice);
                    // Offsets are tried from the nearest on, and only a strictly longer agreement
                    // is kept. Of equal lengths the nearest wins, and the list rises in both
                    // length and offset.
                    if (length <= best) continue;
                    best = length;
                    // Compared with the setting and not with nice, which is smaller near the end
                    // of the input. A match that merely runs into the end stops the search but is
                    // not extended and covers nothing.
                    if (length == settings.nice_length) {
                        length = encode::agreement(&input[p], &input[p - offset], length, size - p);
                        covered_until = p + length;
                    }
                    expected.push_back({length, offset});
                    if (best == nice) break;
                }
                // The matches of p lie in two parts: the nearest ones from begin[p] to
                // alternative_begin[p], then the farther ones up to begin[p + 1].
                ASSERT_EQ(alternative_begin[p] - begin[p], expected.size())
                    << "position " << p << ", window " << window;
                for (std::uint32_t m = 0; m < expected.size(); ++m) {
                    EXPECT_EQ(found[begin[p] + m].length, expected[m].length) << p;
                    EXPECT_EQ(found[begin[p] + m].offset, expected[m].offset) << p;
                }
                std::vector<encode::StretchMatch> alternatives;
                bool nearest_seen = false;
                for (std::uint32_t offset = 1; !covered && p + 1 < size && offset <= p &&
                                               offset < window &&
                                               alternatives.size() < settings.alternative_depth;
                     ++offset) {
                    const std::uint32_t length = encode::agreement(&input[p], &input[p - offset],
                                                                   0, std::min(size - p, 100u));
                    // The first offset agreeing in 4 bytes or more just sets the flag, and later
                    // ones are collected. If offsets 10, 40 and 90 qualify, the list is 40 and 90,
                    // until the depth in the settings is reached.
                    if (length < 4) continue;
                    if (nearest_seen) alternatives.push_back({length, offset});
                    nearest_seen = true;
                }
                ASSERT_EQ(begin[p + 1] - alternative_begin[p], alternatives.size()) << p;
                for (std::uint32_t m = 0; m < alternatives.size(); ++m) {
                    EXPECT_EQ(found[alternative_begin[p] + m].length, alternatives[m].length) << p;
                    EXPECT_EQ(found[alternative_begin[p] + m].offset, alternatives[m].offset) << p;
                }
            }
        }
    }
}

// Inside a match taken whole of 128 bytes or more only the last 32
// positions are searched: a later repeat of the match's middle finds its
// source, one of its end and the bytes after it the match itself.
TEST(StretchMatches, TheInsideOfALongMatchIsNotSearched) {
    Bytes input = testing::random_bytes(4000, 26);
    for (std::uint8_t& byte : input) byte = static_cast<std::uint8_t>('a' + byte % 26);
    std::copy(input.begin(), input.begin() + 600, input.begin() + 1000);
    // These 130 bytes also stand at 1200, nearer than 200 but deep inside the match that starts at
    // 1000. The nearer copy would win if that inside were searched.
    std::copy(input.begin() + 200, input.begin() + 330, input.begin() + 2500);
    // The source starts 20 bytes before the long match ends at 1600, within its last 32 positions,
    // and runs 40 bytes past it. The copy at 580 agrees in the first 20 bytes and then goes on
    // differently.
    std::copy(input.begin() + 1580, input.begin() + 1640, input.begin() + 3000);
    const auto size = static_cast<std::uint32_t>(input.size());
    const encode::OptimalSettings settings{
        1u << 12, 1000, 100, 1, 1, 0, 0, encode::kWholeTree, 0, 0};
    const encode::OptimalPlan plan = encode::plan_optimal(size, settings);
    std::vector<std::uint64_t> memory(plan.finder_bytes / 8 + 1, 0);
    encode::StretchMatches stretch(input.data(), plan, encode::FinderMemory(memory.data(), plan));
    std::vector<std::uint32_t> begin(size + 1), alternative_begin(size + 1);
    std::vector<encode::StretchMatch> found(size * 12 + 200);
    ASSERT_EQ(stretch.gather(0, size, static_cast<std::uint32_t>(found.size()), begin.data(),
                             alternative_begin.data(), found.data()),
              size);
    // The nearest matches rise in length, so the last one before alternative_begin is the longest;
    // a position without matches gives length 0.
    const auto longest = [&](std::uint32_t p) {
        return alternative_begin[p] > begin[p] ? found[alternative_begin[p] - 1]
                                               : encode::StretchMatch{0, 0};
    };
    // At least, not exactly, 600, since the bytes after the copy may happen to agree as well.
    EXPECT_GE(longest(1000).length, 600u);
    EXPECT_EQ(longest(1000).offset, 1000u);
    EXPECT_GE(longest(2500).length, 130u);
    // 2300 back is position 200, the original; 1300 back would be the copy inside the long match.
    EXPECT_EQ(longest(2500).offset, 2300u);
    EXPECT_GE(longest(3000).length, 60u);
    EXPECT_EQ(longest(3000).offset, 1420u);
}

// After 512 bytes without a match of 4 bytes only a sample of the
// positions is searched: the matches differ from a search of every position
// from there on, yet a later repeat of the noise is found within a few
// bytes of its start and runs to its end, and the text after it gets the
// same matches as before.
TEST(StretchMatches, NoiseIsSearchedAtASample) {
    // 64 byte values: two-byte keys recur every few thousand bytes, so the
    // trees find 3 bytes where the nearest of a key has 2; 4 are rare.
    Bytes input = testing::random_bytes(9000, 1);
    for (std::uint8_t& byte : input) byte = static_cast<std::uint8_t>(byte % 64);
    std::copy(input.begin() + 3001, input.begin() + 3300, input.begin() + 6000);
    for (std::uint32_t p = 6300; p < 9000; ++p) input[p] = static_cast<std::uint8_t>('a' + p % 7);
    const auto size = static_cast<std::uint32_t>(input.size());
    struct Gathered {
        std::vector<std::uint32_t> begin, alternative_begin;
        std::vector<encode::StretchMatch> found;
    };
    // With 0 each position is searched and the result serves as the measure; with 512 the sampling
    // sets in after that many misses. The two runs differ in nothing else.
    const auto gather = [&](std::uint32_t misses_before_sampling) {
        const encode::OptimalSettings settings{
            1u << 14, 16, 100, 1, 1, 2, 0, encode::kWholeTree, 0, misses_before_sampling};
        const encode::OptimalPlan plan = encode::plan_optimal(size, settings);
        std::vector<std::uint64_t> memory(plan.finder_bytes / 8 + 1, 0);
        encode::StretchMatches stretch(input.data(), plan,
                                       encode::FinderMemory(memory.data(), plan));
        Gathered g{std::vector<std::uint32_t>(size + 1), std::vector<std::uint32_t>(size + 1),
                   std::vector<encode::StretchMatch>(size * 12 + 200)};
        // EXPECT rather than ASSERT, because an ASSERT needs a function that returns nothing and
        // this lambda returns the matches.
        EXPECT_EQ(stretch.gather(0, size, static_cast<std::uint32_t>(g.found.size()),
                                 g.begin.data(), g.alternative_begin.data(), g.found.data()),
                  size);
        return g;
    };
    const Gathered every = gather(0);
    const Gathered sampled = gather(512);
    // Compares the matches of p in both runs, nearest and farther alike. Each side is read from
    // its own begin, because once one position differs, the same p has its matches at different
    // indices.
    const auto same_at = [&](std::uint32_t p) {
        if (sampled.begin[p + 1] - sampled.begin[p] != every.begin[p + 1] - every.begin[p]) {
            return false;
        }
        for (std::uint32_t m = 0; m < every.begin[p + 1] - every.begin[p]; ++m) {
            const encode::StretchMatch a = every.found[every.begin[p] + m];
            const encode::StretchMatch b = sampled.found[sampled.begin[p] + m];
            if (a.length != b.length || a.offset != b.offset) return false;
        }
        return true;
    };
    std::uint32_t differing = 0;
    for (std::uint32_t p = 0; p < 6000; ++p) {
        if (p < 512) {
            EXPECT_TRUE(same_at(p)) << p;
        }
        if (!same_at(p)) ++differing;
    }
    // Without this the test would also pass if sampling never set in.
    EXPECT_GT(differing, 10u);
    // The repeat of 299 bytes at 6000, 2999 back.
    std::uint32_t start = 6000;
    // The search may miss the first positions of the repeat, so up to 8 are tried until the
    // longest match is the one 2999 back. The check for an empty list comes first, since without
    // matches the index below would belong to another position.
    while (start < 6008 && (sampled.alternative_begin[start] == sampled.begin[start] ||
                            sampled.found[sampled.alternative_begin[start] - 1].offset != 2999)) {
        ++start;
    }
    ASSERT_LT(start, 6008u);
    // The repeat covers 6000 to 6298, so a match that starts late is shorter by as much: from 6003
    // it must be at least 296 bytes.
    EXPECT_GE(sampled.found[sampled.alternative_begin[start] - 1].length, 6299 - start);
    for (std::uint32_t p = 6400; p < size; ++p) EXPECT_TRUE(same_at(p)) << p;
}

// The runs before gaps that find_bridges gives for the matches that the
// finder gathers over the whole input.
std::vector<encode::StretchMatch> bridge_runs(const Bytes& input, std::uint32_t gap) {
    const auto size = static_cast<std::uint32_t>(input.size());
    const encode::OptimalSettings settings{
        1u << 12, 16, 100, 1, 1, 0, gap, encode::kWholeTree, 0, 0};
    const encode::OptimalPlan plan = encode::plan_optimal(size, settings);
    std::vector<std::uint64_t> memory(plan.finder_bytes / 8 + 1, 0);
    encode::StretchMatches stretch(input.data(), plan, encode::FinderMemory(memory.data(), plan));
    const std::uint32_t capacity = size * 12 + 200;
    std::vector<std::uint32_t> begin(size + 1), alternative_begin(size + 1);
    std::vector<encode::StretchMatch> matches(capacity);
    EXPECT_EQ(stretch.gather(0, size, capacity, begin.data(), alternative_begin.data(),
                             matches.data()),
              size);
    // A fixed number of slots for each position, those of p starting at p * kBridgesPerPosition. A
    // slot with length 0 holds no run.
    std::vector<encode::StretchMatch> runs(size * encode::kBridgesPerPosition);
    const encode::ParseStretch source{input.data(), 0, size, begin.data(),
                                      alternative_begin.data(), matches.data(), nullptr,
                                      nullptr, nullptr, 1, 100, 100};
    // Has to come after gather, since source points at the arrays it fills.
    encode::find_bridges(source, gap, runs.data());
    return runs;
}

// Runs before a gap: a fixture where the nearest offset hides the one that
// goes on after the gap, and random inputs for what every run must be.
TEST(OptimalBridges, TheRunBeforeAGap) {
    // 20 bytes at 1000; their first 3 at 1300 with other bytes after them;
    // at 2000 the 20 again but for bytes 3 and 4. At 2000 the nearest
    // offset of 3 bytes is 700, in the same band as 1000, which agrees in
    // too few bytes to be one of the farther matches; only 1000 goes on
    // after the gap.
    Bytes fixture = testing::random_bytes(3000, 9);
    for (std::uint8_t& byte : fixture) byte = static_cast<std::uint8_t>('a' + byte % 4);
    const Bytes piece = testing::random_bytes(20, 10);
    std::copy(piece.begin(), piece.end(), fixture.begin() + 1000);
    std::copy(piece.begin(), piece.begin() + 3, fixture.begin() + 1300);
    std::copy(piece.begin(), piece.end(), fixture.begin() + 2000);
    // Bytes 2003 and 2004 form the gap. The agreement with offset 1000 is 3 bytes, then breaks,
    // then goes on from 2005 for the remaining 15.
    fixture[2003] ^= 0x55;
    fixture[2004] ^= 0x55;
    // Makes the byte before the copy differ from the one before its source, so that no match at
    // offset 1000 can start earlier and run into position 2000.
    fixture[1999] = static_cast<std::uint8_t>(fixture[999] + 1);
    // Ends the agreement at 1300 after exactly 3 bytes, against the piece at 1000 and against 2000
    // too: the fourth byte is changed by 0xAA here and by 0x55 there, so those two differ as well.
    fixture[1303] = static_cast<std::uint8_t>(fixture[1003] ^ 0xAA);
    const std::vector<encode::StretchMatch> fixture_runs = bridge_runs(fixture, 6);
    const auto at = fixture_runs.begin() + 2000 * encode::kBridgesPerPosition;
    EXPECT_TRUE(std::any_of(at, at + encode::kBridgesPerPosition,
                            [](const encode::StretchMatch& run) {
                                return run.length == 3 && run.offset == 1000;
                            }));

    Bytes mixed = testing::random_bytes(4000, 11);
    for (std::uint8_t& byte : mixed) byte = static_cast<std::uint8_t>('a' + byte % 3);
    for (const Bytes& input : {fixture, mixed}) {
        const auto size = static_cast<std::uint32_t>(input.size());
        const std::vector<encode::StretchMatch> runs = bridge_runs(input, 6);
        std::uint32_t count = 0;
        for (std::uint32_t p = 0; p < size; ++p) {
            for (std::uint32_t b = 0; b < encode::kBridgesPerPosition; ++b) {
                const encode::StretchMatch run = runs[p * encode::kBridgesPerPosition + b];
                if (run.length == 0) continue;
                ++count;
                ASSERT_GE(run.length, 2u) << p;
                // These checks are ASSERTs because the reads below rely on them: the source must
                // not begin before the input, and the byte after the run must still lie inside it.
                ASSERT_LE(run.length, encode::kLongestBridge) << p;
                ASSERT_LE(run.offset, p) << p;
                ASSERT_LT(p + run.length, size) << p;
                EXPECT_EQ(encode::agreement(&input[p], &input[p - run.offset], 0, run.length),
                          run.length)
                    << p;
                // The run ends where the agreement ends, so the gap starts right behind it. A run
                // that could go on would be an ordinary match cut short.
                EXPECT_NE(input[p + run.length], input[p + run.length - run.offset]) << p;
            }
        }
        EXPECT_GT(count, 0u);
    }

    // The parse takes it: the 3 bytes at offset 1000, the two in the gap one
    // by one, the 15 after it as a RepeatMatch.
    const Bytes block = compress_at(fixture, 12);
    expect_round_trip(block, fixture, "a run before a gap");
    const std::vector<test::Token> tokens = test::trace_tokens(block);
    // A RepeatMatch at 2005 with offset 1000 can appear only if 1000 was still the last offset,
    // that is, if the 3-byte run was taken and the gap coded without another offset.
    EXPECT_TRUE(std::any_of(tokens.begin(), tokens.end(), [](const test::Token& token) {
        return token.kind == TokenKind::kRepeatMatch && token.position == 2005 &&
               token.first == 1000;
    }));
}

// The plans against a plain dynamic program over every pair of states.
TEST(CoderPlans, LiteralPairsAreTheCheapest) {
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        // The seed sets how long the alternating stretches are: seed 1 gives 1 % 7 + 3 = 4 bytes,
        // and the narrowed ones hold values from 1 to 90.
        Bytes bytes = testing::random_bytes(40, seed);
        for (std::uint32_t i = 0; i < bytes.size(); ++i) {
            // Stretches of narrow and of wide byte ranges.
            if ((i / (seed % 7 + 3)) % 2 == 0) bytes[i] = static_cast<std::uint8_t>(bytes[i] % 90 + seed);
        }
        const auto count = static_cast<std::uint32_t>(bytes.size());
        std::vector<std::uint8_t> best_state(count), chosen(count);
        std::vector<std::uint32_t> best_start(count);
        const std::uint32_t total = encode::plan_literal_pairs(
            bytes.data(), count, encode::kNoPair, {best_state.data(), best_start.data()},
            chosen.data());

        // The entry of a state is the lowest price of the bytes so far with that state in force at
        // the end. Before the first byte only kNoPair is reachable, at no cost.
        std::vector<std::uint32_t> prices(encode::kLiteralPairStates, encode::kNoPrice);
        prices[encode::kNoPair] = 0;
        for (const std::uint8_t byte : bytes) {
            std::vector<std::uint32_t> next(encode::kLiteralPairStates, encode::kNoPrice);
            // kNoPair is the last state and never a target, since no literal can be coded without
            // a pair. It is still a source, so the first byte always pays for a change.
            for (std::uint32_t to = 0; to < encode::kNoPair; ++to) {
                const std::uint32_t literal = encode::literal_price(to, byte);
                if (literal == encode::kNoPrice) continue;
                for (std::uint32_t from = 0; from < encode::kLiteralPairStates; ++from) {
                    // A state that cannot be reached holds the marker kNoPrice, which must not
                    // enter the sum as if it were a price.
                    if (prices[from] == encode::kNoPrice) continue;
                    const std::uint32_t change =
                        from == to ? 0 : encode::price::literal_width_change(encode::pair_width(to));
                    next[to] = std::min(next[to], prices[from] + change + literal);
                }
            }
            // The new prices replace the old ones only after all pairs of states are done, so no
            // byte builds on a price that already includes it.
            prices = next;
        }
        EXPECT_EQ(total, *std::min_element(prices.begin(), prices.end())) << seed;

        // The right total does not prove the right path. The chosen pairs are priced again step by
        // step, a change being paid wherever the pair differs from the one before, and must come
        // to the same sum.
        std::uint32_t replayed = 0;
        std::uint32_t pair = encode::kNoPair;
        for (std::uint32_t i = 0; i < count; ++i) {
            if (chosen[i] != pair) {
                pair = chosen[i];
                replayed += encode::price::literal_width_change(encode::pair_width(pair));
            }
            replayed += encode::literal_price(pair, bytes[i]);
        }
        EXPECT_EQ(replayed, total) << seed;
    }
}

TEST(CoderPlans, IndexWidthsFollowTheOffsets) {
    // Near offsets, then far ones, then near ones again.
    std::vector<std::uint32_t> offsets;
    for (std::uint32_t i = 0; i < 30; ++i) offsets.push_back(200 + i);
    for (std::uint32_t i = 0; i < 30; ++i) offsets.push_back(3000000 + 977 * i);
    for (std::uint32_t i = 0; i < 30; ++i) offsets.push_back(150 + i);
    const auto count = static_cast<std::uint32_t>(offsets.size());
    std::vector<std::uint8_t> best_state(count), chosen(count);
    std::vector<std::uint32_t> best_start(count);
    const std::uint32_t total = encode::plan_index_widths(
        offsets.data(), count, 8, {best_state.data(), best_start.data()}, chosen.data());
    // Positions 0, 45 and 89 lie in the first, second and third group of 30. The width has to rise
    // for the offsets around 3,000,000 and come back down, although each change costs bits.
    EXPECT_LE(chosen[0], 8u);
    EXPECT_GE(chosen[45], 16u);
    EXPECT_LE(chosen[89], 8u);
    std::uint32_t replayed = 0;
    // The replay starts with the width of 8 that was passed to the plan, so a first offset that
    // keeps 8 pays for no change.
    std::uint32_t width = 8;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (chosen[i] != width) {
            width = chosen[i];
            replayed += encode::price::index_width_change(width);
        }
        replayed += encode::price::match_offset(offsets[i], width);
    }
    EXPECT_EQ(replayed, total);
}

}  // namespace
}  // namespace zeltra

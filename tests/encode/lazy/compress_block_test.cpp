/*
 * Checks compress_block from the outside, by direct calls with recording callbacks and through the
 * compress helper, where an empty result stands for failure. Blocks are compared with exact bytes,
 * decoded again, or turned back into tokens by trace_tokens, so that the tests can say where in
 * the input a width change, match or raw run was written. The callbacks write to a host log and a
 * progress log that outlive a single test, so a test that reads one resets it before the call it
 * is about. Many inputs are built around fixed positions, such as 1024 or 49152, at which the
 * coder decides something; their lengths cannot be altered freely.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "codec/format/block_format.h"
#include "codec/format/checksum.h"
#include "codec/zeltra.h"
#include "support/block_builder.h"
#include "support/decode_harness.h"
#include "support/encode_host.h"
#include "support/encode_samples.h"
#include "support/encode_token_trace.h"

namespace zeltra {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::compress;
using test::describe;
using test::Token;
using test::TokenKind;

Bytes text_sample(std::uint32_t size, std::uint32_t seed = 1) {
    return test::make_sample(test::SampleKind::kText, size, seed);
}

TEST(CompressBlock, TwentyLettersGiveTheEighteenByteBlock) {
    // Compared byte for byte, so a change in header, checksum or token choice shows here even if a
    // decoder would still accept the block.
    const Bytes expected = {0x4B, 0x57, 0x14, 0x00, 0x00, 0x00, 0x22, 0x32, 0x32,
                            0x32, 0x70, 0x51, 0xD8, 0x20, 0x00, 0x00, 0x00, 0x90};
    EXPECT_EQ(compress(Bytes(20, 'a'), 4096), expected);
}

TEST(CompressBlock, TwentyZeroBytesRepeatTheFirst) {
    testing::BlockBuilder expected;
    // One zero byte at position 0, a match over positions 1 to 18 and a last single byte at 19: 1
    // + 18 + 1 = 20.
    expected.literal_width_change(8).zero_byte().repeat_match(18).zero_byte().end_marker();
    EXPECT_EQ(compress(Bytes(20, 0), 4096), expected.finish());
}

TEST(CompressBlock, ChecksumUnlessExactlyOneAsksForNone) {
    const Bytes input = text_sample(3000);
    const std::uint32_t checksum = format::block_checksum(input.data(), 3000);
    // With a checksum of 0 the cases below could not tell a stored checksum from an omitted one.
    ASSERT_NE(checksum, 0u);
    const struct {
        // The value 2 would expose a test for nonzero, and 0xFFFFFFFF a test of the lowest bit;
        // both must still give a checksum.
        std::uint32_t no_checksum, expected;
    } cases[] = {{0, checksum}, {1, 0}, {2, checksum}, {0xFFFFFFFF, checksum}};
    for (const auto& c : cases) {
        const Bytes block = compress(input, 4096, c.no_checksum);
        // An empty block has no header to read, so the test has to stop here.
        ASSERT_FALSE(block.empty());
        EXPECT_EQ(format::read_header(block.data()).checksum, c.expected) << c.no_checksum;
        EXPECT_EQ(format::read_header(block.data()).uncompressed_size, 3000u);
    }
}

TEST(CompressBlock, InputsTooShortToShrinkFailWithinAnExactBuffer) {
    for (std::uint32_t size = 1; size <= 9; ++size) {
        const Bytes input(size, 'a');
        // Exactly the needed size on the heap, so that a store past it is seen.
        Bytes output(get_needed_buffer_size(size), 0xEE);
        EXPECT_EQ(compress_block(input.data(), size, output.data(), 4096, test::plain_alloc,
                                 test::plain_free, nullptr, 0),
                  0u)
            << size;
        // Up to 5 bytes the call must fail before it stores anything; for 6 to 9 the buffer's
        // contents after the failure are left open. The comparison covers the length too, so it
        // also fixes the needed size at size + 4, for example 9 bytes for 5.
        if (size <= 5) {
            EXPECT_EQ(output, Bytes(size + 4, 0xEE)) << size;
        }
    }
}

TEST(CompressBlock, NothingToDoWithoutInputOrCallbacks) {
    const Bytes input(100, 'a');
    Bytes output(104, 0xEE);
    // Reset once for all three calls, so that the empty log at the end speaks for each of them.
    // With no way to free, even a working allocator must not be asked.
    test::reset_host_log();
    EXPECT_EQ(compress_block(input.data(), 0, output.data(), 4096, test::recording_alloc,
                             test::recording_free, nullptr, 0),
              0u);
    EXPECT_EQ(compress_block(input.data(), 100, output.data(), 4096, nullptr,
                             test::recording_free, nullptr, 0),
              0u);
    EXPECT_EQ(compress_block(input.data(), 100, output.data(), 4096, test::recording_alloc,
                             nullptr, nullptr, 0),
              0u);
    EXPECT_TRUE(test::host_log().requested.empty());
    EXPECT_EQ(output, Bytes(104, 0xEE));
}

TEST(CompressBlock, RandomBytesFail) {
    const Bytes input = test::make_sample(test::SampleKind::kNoise, 100000, 7);
    EXPECT_TRUE(compress(input, 65536).empty());
}

TEST(CompressBlock, TheOutputBoundHoldsAtStepEndsOnly) {
    // The stream reaches 238 bytes, the input's size, at the last step; the
    // EndMarker's word then makes the block four bytes longer than the input.
    Bytes input = test::make_sample(test::SampleKind::kNoise, 200, 200);
    // 200 + 38 = 238 bytes. The zeros are cheap to code and let the stream, which the noise has
    // made longer than its input, come back to the limit by the last step.
    input.insert(input.end(), 38, 0);
    const Bytes block = compress(input, 4096);
    // 242 is 238 + 4, the same size + 4 that other tests here allot for the output, so the last
    // word still fits in such a buffer.
    ASSERT_EQ(block.size(), 242u);
    const testing::Decoded decoded = testing::decode_with(testing::Decoder::kBounded, block, 238);
    EXPECT_EQ(decoded.result, 238u);
    EXPECT_EQ(decoded.output, input);
}

TEST(CompressBlock, AsksForThreeTablesAndReturnsThemInOrder) {
    const struct {
        // effective is the window after both limits, at least 1024 and at most the input's size.
        // Every input here is longer than 1024, so the two limits never conflict.
        std::uint32_t window, size, effective;
    } cases[] = {
        {10, 3000, 1024},            // raised to the smallest window
        {1u << 20, 5000, 5000},      // lowered to the input's size
        {1u << 20, 100000, 100000},  // the same, with 17-bit chain links
        {0xFFFFFFFF, 2000, 2000},
        {4096, 10000, 4096},
    };
    for (const auto& c : cases) {
        const Bytes input = text_sample(c.size);
        Bytes output(c.size + 4);
        test::reset_host_log();
        const std::uint32_t length =
            compress_block(input.data(), c.size, output.data(), c.window, test::recording_alloc,
                           test::recording_free, nullptr, 0);
        output.resize(length);
        const test::HostLog& log = test::host_log();
        // Within the documented 262144 + 17 * (W + 1) bytes in three blocks:
        // the tree roots cost at most a byte per window position.
        std::uint32_t roots = 2;
        while (roots * 8 <= c.effective) roots *= 2;
        // For an effective window of 1024 the loop ends at 256 roots, since 128 * 8 still equals
        // 1024 and 256 * 8 does not fit. The requests are then 262144 + 1024, 8192 and 8192 bytes,
        // in this order.
        const std::vector<std::uint32_t> sizes = {262144 + roots * 4, c.effective * 8,
                                                  c.effective * 8};
        EXPECT_EQ(log.requested, sizes) << c.window;
        ASSERT_EQ(log.obtained.size(), 3u);
        // The order counts as well: the tables go back first to last, not in reverse.
        EXPECT_EQ(log.released, log.obtained);
        // The clamped window gives the block that window asked for directly.
        EXPECT_FALSE(output.empty());
        EXPECT_EQ(output, compress(input, c.effective)) << c.window;
    }
}

TEST(CompressBlock, ARefusedTableFailsAndReturnsTheOthers) {
    const Bytes input = text_sample(3000);
    // The number picks which request the host turns down, so each of the three gets its turn.
    for (std::uint32_t refused = 1; refused <= 3; ++refused) {
        Bytes output(3004, 0xEE);
        test::reset_host_log(refused);
        EXPECT_EQ(compress_block(input.data(), 3000, output.data(), 4096, test::recording_alloc,
                                 test::recording_free, nullptr, 0),
                  0u);
        const test::HostLog& log = test::host_log();
        // No request follows the refused one: if the second is refused, the log holds two.
        EXPECT_EQ(log.requested.size(), refused);
        EXPECT_EQ(log.released, log.obtained) << refused;
        // An untouched buffer shows that coding does not start before all three tables are there.
        EXPECT_EQ(output, Bytes(3004, 0xEE)) << refused;
    }
}

// What record_progress has seen, as pairs of input bytes coded and output bytes written, and the
// answer it gives back; false asks the coder to stop.
struct ProgressLog {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> calls;
    bool answer = true;
};

// The callback receives two numbers and no context pointer, so its log has to be reachable from a
// plain function. Assigning a new ProgressLog clears the calls and restores the answer to true.
ProgressLog& progress_log() {
    static ProgressLog log;
    return log;
}

// Logs before it answers, so the call that stops the coder is counted too.
bool record_progress(std::uint32_t coded, std::uint32_t written) {
    progress_log().calls.emplace_back(coded, written);
    return progress_log().answer;
}

TEST(CompressBlock, ReportsProgressEveryNinetySixSteps) {
    const Bytes input = text_sample(20000);
    progress_log() = ProgressLog{};
    const Bytes block = compress(input, 4096, 0, record_progress);
    ASSERT_FALSE(block.empty());
    // Watching must not alter the block. This second run has no callback and therefore adds
    // nothing to the log examined below.
    EXPECT_EQ(block, compress(input, 4096));

    const auto& calls = progress_log().calls;
    const std::vector<Token> tokens = test::trace_tokens(block);
    // Counts the tokens that stand for input bytes; width changes and the end marker are not
    // steps. With 200 such tokens there are 199 steps after the first byte, giving 199 / 96 = 2
    // regular reports and the final one, 3 in all.
    const auto coded = std::count_if(tokens.begin(), tokens.end(), [](const Token& token) {
        return token.kind != TokenKind::kLiteralWidthChange &&
               token.kind != TokenKind::kIndexWidthChange && token.kind != TokenKind::kEndMarker;
    });
    // Every token after the first byte is one step; then the final report.
    ASSERT_EQ(calls.size(), static_cast<std::size_t>((coded - 1) / 96 + 1));
    EXPECT_EQ(calls.back().first, 20000u);
    // Only a bound, as the last report need not include everything that ends up in the block.
    EXPECT_LE(calls.back().second, block.size());
    for (std::size_t i = 1; i < calls.size(); ++i) EXPECT_GT(calls[i].first, calls[i - 1].first);
}

TEST(CompressBlock, ProgressThatSaysStopFailsTheCall) {
    const Bytes input = text_sample(20000);
    progress_log() = ProgressLog{};
    progress_log().answer = false;
    test::reset_host_log();
    Bytes output(20004);
    EXPECT_EQ(compress_block(input.data(), 20000, output.data(), 4096, test::recording_alloc,
                             test::recording_free, record_progress, 0),
              0u);
    // The first refusal ends the run: no second report, not even a final one, and the tables are
    // still returned.
    EXPECT_EQ(progress_log().calls.size(), 1u);
    EXPECT_EQ(test::host_log().released, test::host_log().obtained);
}

// Positions at which tokens of the given kind start.
std::vector<std::uint32_t> positions_of(const std::vector<Token>& tokens, TokenKind kind) {
    std::vector<std::uint32_t> positions;
    for (const Token& token : tokens) {
        if (token.kind == kind) positions.push_back(token.position);
    }
    return positions;
}

TEST(CompressBlock, WidensTheIndexAsTheReachGrows) {
    const Bytes input = test::make_sample(test::SampleKind::kMixed, 90000, 3);
    // The input is longer than 49152 bytes, but this window keeps the reach from growing past the
    // first limit, so no change may appear.
    const std::vector<Token> narrow = test::trace_tokens(compress(input, 49152));
    ASSERT_FALSE(narrow.empty());
    EXPECT_TRUE(positions_of(narrow, TokenKind::kIndexWidthChange).empty());

    // The window is lowered to the input's 90000 bytes, which lies beyond both 49152 and 65536, so
    // both changes are due.
    const std::vector<Token> wide = test::trace_tokens(compress(input, 1u << 20));
    std::vector<std::string> changes;
    for (std::size_t i = 0; i < wide.size(); ++i) {
        if (wide[i].kind != TokenKind::kIndexWidthChange) continue;
        // Written right before the first token that starts beyond the reach.
        const std::uint32_t limit = wide[i].first == 9 ? 49152 : 65536;
        const Token& previous = wide[i - 1];
        // The token before the change starts within the limit and the change itself beyond it, so
        // the change is neither early nor late by a token.
        EXPECT_LE(previous.position, limit);
        EXPECT_GT(wide[i].position, limit);
        changes.push_back(describe(wide[i]));
    }
    EXPECT_EQ(changes, (std::vector<std::string>{"IndexWidthChange 9", "IndexWidthChange 10"}));
}

TEST(CompressBlock, CodesTheLastThreeBytesAsSingleBytes) {
    std::vector<Bytes> inputs = {Bytes(5000, 0), Bytes(300, 'z'), text_sample(4000)};
    // The fourth input is the text twice. Its second half repeats at a distance of 4000, inside
    // the window of 4096, so a match up to the very end would be possible.
    inputs.push_back(inputs[2]);
    inputs[3].insert(inputs[3].end(), inputs[2].begin(), inputs[2].end());
    for (const Bytes& input : inputs) {
        const std::vector<Token> tokens = test::trace_tokens(compress(input, 4096));
        ASSERT_FALSE(tokens.empty());
        const auto size = static_cast<std::uint32_t>(input.size());
        for (const Token& token : tokens) {
            // The rule concerns where a token starts. A match that begins earlier may run into the
            // last three bytes: in the block of twenty zeros above, the match from 1 to 18 covers
            // 17 and 18.
            if (token.position >= size - 3 && token.kind != TokenKind::kEndMarker) {
                EXPECT_TRUE(test::is_single_byte(token)) << describe(token) << " of " << size;
            }
        }
    }
}

TEST(CompressBlock, ATailByteOutsideTheLiteralPairSwitchesToWidthEight) {
    // The pair chosen at 1024 covers the repeated text; a long match carries
    // the coder past that stretch, and the three tail bytes fall outside it.
    const Bytes text = text_sample(1024, 5);
    // One tail of low bytes and one of high bytes, to leave the pair's range on either side.
    for (const Bytes& tail : {Bytes{0x01, 0x02, 0x03}, Bytes{0xF0, 0xF1, 0xF2}}) {
        Bytes input = text;
        for (int copy = 0; copy < 2; ++copy) input.insert(input.end(), text.begin(), text.end());
        input.insert(input.end(), tail.begin(), tail.end());
        const std::vector<Token> tokens = test::trace_tokens(compress(input, 4096));
        ASSERT_GE(tokens.size(), 5u);
        // One change serves all three tail bytes; the second and third need none of their own.
        const std::vector<std::string> ending = describe({tokens.end() - 5, tokens.end()});
        const std::vector<std::string> expected = {
            "LiteralWidthChange 8 0", "Literal " + std::to_string(tail[0]),
            "Literal " + std::to_string(tail[1]), "Literal " + std::to_string(tail[2]),
            "EndMarker"};
        EXPECT_EQ(ending, expected);
        // Without a start at width 7 the later change to 8 would prove nothing.
        EXPECT_EQ(tokens[0].first, 7u);
    }
}

TEST(CompressBlock, AByteBeyondAShortAnalysedStretchSwitchesToWidthEight) {
    // With a window of 1024 the longest match, and so the stretch analysed at
    // 1024, is 1023 bytes: the byte at 2047 is outside it. Characters whose
    // pairs occur nowhere else make every step around 1024 and 2047 code
    // one byte, so that the analysis runs at 1024 exactly.
    Bytes input = text_sample(5000, 6);
    const std::string forward = "0123456789ABCDEFGHIJKLMNOPQRSTU";
    const std::string backward(forward.rbegin(), forward.rend());
    // The 31 characters cover 1010 to 1040 and, reversed, 2035 to 2065, so both 1024 and 2047 lie
    // well inside. Reversing turns each pair around, 01 into 10, so the second stretch offers no
    // match with the first.
    std::copy(forward.begin(), forward.end(), input.begin() + 1010);
    std::copy(backward.begin(), backward.end(), input.begin() + 2035);
    // Set after the copies, which would overwrite it. The analysed stretch is 1024 to 2046, so
    // this is the first byte it does not take in.
    input[2047] = 0x01;
    const std::vector<Token> tokens = test::trace_tokens(compress(input, 1024));
    ASSERT_FALSE(tokens.empty());
    EXPECT_EQ(describe(tokens[0]), "LiteralWidthChange 7 10");
    std::vector<std::string> at_2047;
    for (const Token& token : tokens) {
        if (token.position == 2047) at_2047.push_back(describe(token));
    }
    // A width change covers no input and so has the same position as the literal it is written
    // for.
    EXPECT_EQ(at_2047, (std::vector<std::string>{"LiteralWidthChange 8 0", "Literal 1"}));
}

TEST(CompressBlock, ChoosesTheLiteralPairFromTheStartOfTheInput) {
    // Text in one band of 128 values: its pair, written once.
    const std::vector<Token> text = test::trace_tokens(compress(text_sample(8000), 4096));
    // Later stretches of the same text lead to the same pair, which must not be written again.
    EXPECT_EQ(positions_of(text, TokenKind::kLiteralWidthChange), std::vector<std::uint32_t>{0});
    EXPECT_EQ(describe(text[0]), "LiteralWidthChange 7 10");

    // 1024 equal bytes first: width 8 until the stretch from 1024 is analysed.
    Bytes input(1024, 'q');
    const Bytes rest = text_sample(3000, 2);
    input.insert(input.end(), rest.begin(), rest.end());
    const std::vector<Token> tokens = test::trace_tokens(compress(input, 4096));
    ASSERT_GE(tokens.size(), 2u);
    EXPECT_EQ(describe(tokens[0]), "LiteralWidthChange 8 0");
    const auto changes = positions_of(tokens, TokenKind::kLiteralWidthChange);
    ASSERT_EQ(changes.size(), 2u);
    // Only a lower limit, because a step can carry the coder past 1024 before it analyses the next
    // stretch.
    EXPECT_GE(changes[1], 1024u);
}

TEST(CompressBlock, StoresIncompressibleStretchesAsRawRuns) {
    // The noise lies at 3000 to 4999, between 3000 bytes of text before it and 6000 after it.
    Bytes input = text_sample(3000, 9);
    const Bytes noise = test::make_sample(test::SampleKind::kNoise, 2000, 4);
    input.insert(input.end(), noise.begin(), noise.end());
    const Bytes more = text_sample(6000, 9);
    input.insert(input.end(), more.begin(), more.end());
    const std::vector<Token> tokens = test::trace_tokens(compress(input, 8192));
    std::uint32_t raw_bytes = 0;
    for (const Token& token : tokens) {
        if (token.kind != TokenKind::kLiteralBlock) continue;
        // A raw run may overlap the text by up to 256 bytes on either side: it starts at 2744 or
        // later and ends at 5256 or earlier.
        EXPECT_GE(token.position + 256, 3000u);
        EXPECT_LE(token.position + token.first, 5000u + 256);
        raw_bytes += token.first;
    }
    // Not all 2000 noise bytes have to be in raw runs; the rest may be coded in other ways.
    EXPECT_GE(raw_bytes, 1536u);
}

}  // namespace
}  // namespace zeltra

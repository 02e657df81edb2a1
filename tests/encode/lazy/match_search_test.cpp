/*
 * Checks the parts of the match search one by one: the estimated cost of a token, the walk along
 * earlier positions that share a prefix, the choice of the best candidate, and the decision to
 * code a match now or wait one byte. The walk raises the lengths that the choice weighs against
 * cost, and the resulting gains feed the lazy decision. Choices are made by the plain reference
 * search and by the tree search, which must agree. Both need every position up to the searched one
 * inserted first.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "codec/encode/lazy/lazy_decision.h"
#include "codec/encode/lazy/match_cost.h"
#include "support/encode_finder_fixture.h"
#include "support/encode_index_fixture.h"
#include "support/encode_printers.h"

namespace zeltra::encode {
namespace {

using reference::Candidate;
using reference::find_next_candidate;
using reference::kNoNode;
using test::IndexFixture;

TEST(MatchCost, ValuesEachTokenKind) {
    // The edge rows bound the ShortMatch: offset 127 with length 5 costs 9, while offset 128 or
    // length 6 falls to a dearer Match at 16 or 14. A length too short for its offset's band is
    // not refused but made too costly to win, by adding kInexpressibleLength.
    const struct {
        std::uint32_t offset, length, index_width, last_offset, cost;
    } rows[] = {
        {5, 3, 8, 1, 9},                       // ShortMatch
        {5, 6, 8, 1, 14},                      // Match, bias 4
        {5, 3, 8, 5, 1},                       // RepeatMatch
        {200, 2, 8, 1, 14},                    // class value 3
        {300, 2, 8, 1, 16},                    // class value 4
        {300, 4, 8, 1, 18},
        {400, 5, 8, 1, 18},
        {700, 2, 8, 1, kInexpressibleLength + 14},  // band needs 3 bytes
        {700, 3, 8, 1, 16},
        {700, 3, 10, 1, 14},                   // the 10 stays with index width 10
        {14335, 4, 8, 1, 22},
        {65536, 5, 8, 1, 28},
        {300, 8, 8, 300, 5},                   // RepeatMatch beyond the short band
        {127, 5, 8, 1, 9},                     // ShortMatch edges
        {128, 5, 8, 1, 16},
        {127, 6, 8, 1, 14},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(estimate_match_cost(row.offset, row.length, row.index_width, row.last_offset),
                  row.cost)
            << "offset " << row.offset << " length " << row.length;
    }
}

std::vector<std::uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

TEST(CandidateWalk, StopsExtendingShortOfTheLimit) {
    // "ab" repeated: the candidate 2 back agrees all the way to any limit,
    // yet its length only grows in steps of four while below limit - 4.
    std::string text;
    for (int i = 0; i < 20; ++i) text += "ab";
    const std::vector<std::uint8_t> input = bytes_of(text);
    IndexFixture fixture(1024);
    // The searched position is inserted too, so the walk has to pass over it and start with the
    // one 2 back.
    fixture.insert_through(input, 20);
    // With limit 11 the length grows while below 7: 2, 6, 10, and stops. With limit 10 the bound
    // is 6, so it stops at 6 although more bytes agree.
    const struct {
        std::uint32_t limit, length;
    } cases[] = {{3, 2}, {4, 2}, {6, 2}, {7, 6}, {10, 6}, {11, 10}, {20, 18}};
    for (const auto& c : cases) {
        const Candidate candidate =
            find_next_candidate(fixture.index, input.data(), 20, 2, c.limit, kNoNode);
        EXPECT_EQ(candidate.offset, 2u) << "limit " << c.limit;
        EXPECT_EQ(candidate.length, c.length) << "limit " << c.limit;
    }
    // From a minimum already at limit - 4 or beyond, nothing is added.
    EXPECT_EQ(find_next_candidate(fixture.index, input.data(), 20, 8, 12, kNoNode).length, 8u);
}

TEST(CandidateWalk, GoesOnBehindTheLastCandidateAndSkipsItsOwnPosition) {
    const std::vector<std::uint8_t> input = bytes_of("xyAxyBxyC....");
    IndexFixture fixture(1024);
    // "xy" stands at 0, 3 and 6. Seen from 6, the walk meets 3 first and then 0, nearest first.
    fixture.insert_through(input, 6);
    // kNoNode as the last argument starts the walk from the front, and a returned node of kNoNode
    // means that it has ended. Passing the node of one candidate goes on to the next.
    const Candidate first = find_next_candidate(fixture.index, input.data(), 6, 2, 5, kNoNode);
    EXPECT_EQ(first.offset, 3u);
    EXPECT_EQ(first.length, 2u);
    const Candidate second =
        find_next_candidate(fixture.index, input.data(), 6, 2, 5, first.node);
    EXPECT_EQ(second.offset, 6u);
    EXPECT_EQ(find_next_candidate(fixture.index, input.data(), 6, 2, 5, second.node).node,
              kNoNode);
    // A minimum of 3 passes over both: neither agrees in "xyC".
    EXPECT_EQ(find_next_candidate(fixture.index, input.data(), 6, 3, 5, kNoNode).node, kNoNode);
}

// An input of filler ('.') with strings placed at given positions.
std::vector<std::uint8_t> placed(
    std::uint32_t size, std::initializer_list<std::pair<std::uint32_t, const char*>> parts) {
    std::vector<std::uint8_t> input(size, '.');
    for (const auto& [position, text] : parts) {
        // The terminating zero is not copied, so the filler follows each string directly. A string
        // must fit before the end of the input, as nothing here checks it.
        for (std::uint32_t i = 0; text[i] != 0; ++i) input[position + i] = text[i];
    }
    return input;
}

// first zeros, "XYZW" and 30 "T", 20 other bytes, then first + 1 zeros,
// "XYZW" and 30 "T" again.
std::vector<std::uint8_t> runs_of_zeros(std::uint32_t first) {
    // With first = 79 the second run starts at 79 + 34 + 20 = 133. The cases search from 134,
    // where 79 zeros remain: offset 1 matches just those, while the start of the input, 134 back,
    // also agrees in the text behind them.
    std::vector<std::uint8_t> input(first, 0);
    const std::string tail = "XYZW" + std::string(30, 'T');
    const std::string other = "abcdefghijklmnopqrst";
    input.insert(input.end(), tail.begin(), tail.end());
    input.insert(input.end(), other.begin(), other.end());
    input.insert(input.end(), first + 1, 0);
    input.insert(input.end(), tail.begin(), tail.end());
    return input;
}

// The choice at s of the reference search, after checking that the tree
// search makes the same one.
MatchChoice choose_at(const std::vector<std::uint8_t>& input, std::uint32_t s,
                      std::uint32_t limit, std::uint32_t last_offset) {
    const auto window = static_cast<std::uint32_t>(input.size());
    IndexFixture index(window);
    index.insert_through(input, s);
    const MatchChoice choice =
        reference::choose_match(index.index, input.data(), s, limit, 8, last_offset);
    test::FinderFixture tree(input, window);
    // The tree's choose takes no position: it searches at the one inserted last, so the insertion
    // must end exactly at s.
    tree.insert_through(s);
    EXPECT_EQ(tree.choose(limit, 8, last_offset), choice) << "at " << s;
    return choice;
}

TEST(ChooseMatch, KeepsTheCandidateOfGreatestGain) {
    const std::vector<std::uint8_t> zeros(20, 0);
    // The expected gains equal 8 * length + 1 - cost. In the third case 5 back gives 24 + 1 - 9 =
    // 16 and 300 back, with 4 bytes, 32 + 1 - 18 = 15, so it is not kept; 400 back, with 5 bytes,
    // gives 40 + 1 - 18 = 23 and wins.
    const struct {
        const char* name;
        std::vector<std::uint8_t> input;
        std::uint32_t s, limit, last_offset;
        MatchChoice expected;
    } cases[] = {
        {"chain of the position alone", bytes_of("abcdefgh"), 4, 4, 1, {0, 0, 0}},
        {"a two-byte ShortMatch", bytes_of("abcdabxy"), 4, 4, 1, {4, 2, 8}},
        {"a longer candidate not kept still raises the minimum",
         placed(600, {{495, "ABCx"}, {200, "ABCDz"}, {100, "ABCDEw"}, {500, "ABCDEFGHIJ"}}),
         500, 46, 295, {400, 5, 23}},
        {"the last offset beats a nearer ShortMatch",
         placed(600, {{495, "ABCx"}, {200, "ABCy"}, {195, "ABCz"}, {500, "ABCDEFGHIJ"}}),
         500, 46, 300, {300, 3, 24}},
        {"a band that cannot express the length",
         placed(1000, {{100, "ABx"}, {800, "ABCDEFGH"}}), 800, 46, 1, {0, 0, 0}},
        {"twenty zeros at 1", zeros, 1, 19, 1, {1, 18, 138}},
        {"twenty zeros at 2", zeros, 2, 18, 1, {1, 14, 108}},
        // The candidate from 0 agrees with all the rest, but is only reached
        // when the run 1 back is shorter than 65.
        {"a long run at offset 1 ends the walk", runs_of_zeros(79), 134, 113, 1, {1, 79, 622}},
        {"a run of 65 at offset 1 ends the walk", runs_of_zeros(65), 120, 99, 1, {1, 65, 510}},
        {"a run of 64 goes on", runs_of_zeros(64), 119, 98, 1, {119, 96, 745}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(choose_at(c.input, c.s, c.limit, c.last_offset), c.expected) << c.name;
    }
}

TEST(DecideLazy, WaitsOneByteOnlyForAClearlyBetterChoice) {
    // The next choice wins only with a gain at least 4 higher: against 16, 19 loses and 20 wins.
    // When there is nothing worth coding here, the next choice is carried on with 3 added, as from
    // 1 to 4, so a later one must beat its true gain by 7.
    const struct {
        const char* name;
        MatchChoice here, next;
        std::uint32_t literal_width;
        bool match_here;
        MatchChoice pending;
    } cases[] = {
        {"next worth waiting for", {14, 3, 16}, {56, 10, 65}, 8, false, {56, 10, 65}},
        {"pending beats the next", {56, 10, 65}, {56, 9, 57}, 8, true, {0, 0, 0}},
        {"next 3 better counts as equal", {5, 3, 16}, {9, 4, 19}, 8, true, {0, 0, 0}},
        {"next 4 better wins", {5, 3, 16}, {9, 4, 20}, 8, false, {9, 4, 20}},
        {"nothing here", {0, 0, 0}, {0, 0, 0}, 7, false, {0, 0, 3}},
        {"nothing here, small next", {0, 0, 0}, {7, 2, 1}, 8, false, {7, 2, 4}},
        {"a pending nothing, small next", {0, 0, 3}, {7, 2, 2}, 8, false, {7, 2, 5}},
        {"a gain below 8 - width", {3, 2, 0}, {0, 0, 0}, 7, false, {0, 0, 3}},
        {"a gain of 0 at width 8", {3, 2, 0}, {0, 0, 0}, 8, true, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        const LazyDecision decision = decide_lazy(c.here, c.next, c.literal_width);
        EXPECT_EQ(decision.match_here, c.match_here) << c.name;
        // The pending choice has a meaning only when the decision is to wait, so it is not
        // compared otherwise.
        if (!c.match_here) {
            EXPECT_EQ(decision.pending, c.pending) << c.name;
        }
    }
}

TEST(DecideLazy, ChoicesOfAWorkedInputLeadToTheLongerMatch) {
    // "abcZ" 14 before p, "bcdefghijkX" 56 before p + 1, "abcdefghijkY" at p.
    const std::uint32_t p = 100;
    // At 100 the text at 86 agrees in "abc", 14 back. At 101 the text at 45 agrees in
    // "bcdefghijk", 56 back and 10 bytes long.
    const std::vector<std::uint8_t> input =
        placed(130, {{p - 14, "abcZ"}, {p - 55, "bcdefghijkX"}, {p, "abcdefghijkY"}});
    const std::uint32_t limit = 130 - p;
    const MatchChoice here = choose_at(input, p, limit, 1);
    const MatchChoice next = choose_at(input, p + 1, limit - 1, 1);
    EXPECT_EQ(here, (MatchChoice{14, 3, 16}));
    EXPECT_EQ(next, (MatchChoice{56, 10, 65}));
    // 65 is far more than 4 above 16, so the byte at 100 is coded alone and the longer match is
    // left pending.
    const LazyDecision wait = decide_lazy(here, next, 8);
    ASSERT_FALSE(wait.match_here);

    // One byte later the same source is 56 back but a byte shorter, so its gain of 57 cannot
    // displace the pending 65, and the match at 101 is taken.
    const MatchChoice after = choose_at(input, p + 2, limit - 2, 1);
    EXPECT_EQ(after, (MatchChoice{56, 9, 57}));
    EXPECT_TRUE(decide_lazy(wait.pending, after, 8).match_here);
}

}  // namespace
}  // namespace zeltra::encode

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "codec/encode/search/match_finder.h"
#include "support/encode_finder_fixture.h"
#include "support/encode_samples.h"

namespace zeltra::encode {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Bytes from a small alphabet: long agreements, many positions per key.
Bytes few_letters(std::uint32_t size, std::uint32_t letters, std::uint32_t seed) {
    Bytes out(size);
    std::uint32_t state = seed;
    for (auto& byte : out) {
        state = state * 1103515245 + 12345;
        byte = static_cast<std::uint8_t>('a' + (state >> 16) % letters);
    }
    return out;
}

// What the finder must return at q, found by looking at every position of
// the window: nearest first, each position that agrees in more bytes (up to
// the key's length and the input's end) than every nearer one.
std::vector<FoundMatch> expected_matches(const Bytes& input, std::uint32_t window,
                                         std::uint32_t key_length, std::uint32_t q) {
    const auto size = static_cast<std::uint32_t>(input.size());
    const std::uint32_t cap = size - q < key_length ? size - q : key_length;
    std::vector<FoundMatch> matches;
    std::uint32_t longest = 1;
    for (std::uint32_t c = q; c-- > 0 && q - c < window;) {
        std::uint32_t length = 0;
        while (length < cap && input[c + length] == input[q + length]) ++length;
        if (length > longest) {
            longest = length;
            matches.push_back({c, length});
        }
    }
    return matches;
}

// The link to the nearest of matches that agrees in at least length bytes.
std::uint32_t nearest_with(const std::vector<FoundMatch>& matches, std::uint32_t length) {
    for (const FoundMatch& match : matches) {
        if (match.length >= length) return match.position + 1;
    }
    return kNoLink;
}

TEST(MatchFinder, ReturnsTheNearestPositionForEachGrowingLength) {
    const struct {
        const char* name;
        Bytes input;
        std::uint32_t window;
    } cases[] = {
        {"two letters, window 16", few_letters(3000, 2, 1), 16},
        {"two letters, window 1000", few_letters(3000, 2, 2), 1000},
        {"three letters, whole input", few_letters(2500, 3, 3), 2500},
        {"text, window 1024", test::make_sample(test::SampleKind::kText, 6000, 4), 1024},
        {"runs, whole input", test::make_sample(test::SampleKind::kRuns, 3000, 5), 3000},
        {"periodic, window 300", test::make_sample(test::SampleKind::kPeriodic, 4000, 6), 300},
    };
    for (const auto& c : cases) {
        for (const std::uint32_t key_length : {kLazyKeyLength, kOptimalKeyLength}) {
            test::FinderFixture fixture(c.input, c.window, key_length);
            for (std::uint32_t q = 0; q + 1 < c.input.size(); ++q) {
                fixture.insert_through(q);
                const MatchFinder& finder = fixture.finder;
                const std::vector<FoundMatch> expected =
                    expected_matches(c.input, c.window, key_length, q);
                const std::vector<FoundMatch> found(finder.matches(),
                                                    finder.matches() + finder.match_count());
                ASSERT_EQ(found.size(), expected.size()) << c.name << " at " << q;
                for (std::size_t i = 0; i < found.size(); ++i) {
                    ASSERT_EQ(found[i].position, expected[i].position) << c.name << " at " << q;
                    ASSERT_EQ(found[i].length, expected[i].length) << c.name << " at " << q;
                }
                // The links to the nearest positions that share 4 and all the
                // key's bytes.
                ASSERT_EQ(finder.links(q).short_prefix, nearest_with(expected, kShortPrefixLength))
                    << c.name << " at " << q;
                ASSERT_EQ(finder.links(q).key, nearest_with(expected, key_length))
                    << c.name << " at " << q;
            }
        }
    }
}

// A bounded walk finds fewer positions, but each one it gives agrees in
// exactly its length, nearer ones first, and the nearest of the two-byte key
// is always among them.
TEST(MatchFinder, ABoundedWalkFindsTrueMatchesNearestFirst) {
    const Bytes input = few_letters(4000, 2, 7);
    const auto size = static_cast<std::uint32_t>(input.size());
    for (const std::uint32_t depth : {1u, 4u}) {
        test::FinderFixture fixture(input, size, kOptimalKeyLength, depth);
        std::size_t found_total = 0;
        std::size_t expected_total = 0;
        for (std::uint32_t q = 0; q + 1 < size; ++q) {
            fixture.insert_through(q);
            const MatchFinder& finder = fixture.finder;
            const std::vector<FoundMatch> expected =
                expected_matches(input, size, kOptimalKeyLength, q);
            expected_total += expected.size();
            found_total += finder.match_count();
            if (expected.empty()) continue;
            ASSERT_GE(finder.match_count(), 1u) << depth << " at " << q;
            EXPECT_EQ(finder.matches()[0].position, expected[0].position) << depth << " at " << q;
            const std::uint32_t cap = std::min(size - q, kOptimalKeyLength);
            for (std::uint32_t m = 0; m < finder.match_count(); ++m) {
                const FoundMatch match = finder.matches()[m];
                EXPECT_EQ(match.length, agreement(&input[q], &input[match.position], 0, cap))
                    << depth << " at " << q;
                if (m == 0) continue;
                EXPECT_LT(match.position, finder.matches()[m - 1].position) << depth;
                EXPECT_GT(match.length, finder.matches()[m - 1].length) << depth;
            }
        }
        EXPECT_LT(found_total, expected_total) << depth;
    }
}

}  // namespace
}  // namespace zeltra::encode

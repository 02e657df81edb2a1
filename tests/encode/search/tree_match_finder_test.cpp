// The tree finder that the optimal parser keeps per band start.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "codec/encode/search/match_finder.h"
#include "codec/encode/search/tree_match_finder.h"
#include "support/decode_harness.h"

namespace zeltra::encode {
namespace {

// A tree that takes each position some bytes late finds the nearest matches
// at least that far back.
TEST(TreeMatchFinder, ALateTreeFindsOnlyFarMatches) {
    // The nice length caps every comparison at 32 bytes, here and in the expected lengths below.
    constexpr std::uint32_t kNice = 32;
    constexpr std::uint32_t kDelay = 639;
    std::vector<std::uint8_t> input = zeltra::testing::random_bytes(4000, 3);
    for (std::uint8_t& byte : input) byte = static_cast<std::uint8_t>('a' + byte % 3);
    const auto size = static_cast<std::uint32_t>(input.size());
    // memory_size counts bytes while the vector holds 8-byte words, so the division is followed by
    // one more word to cover a remainder.
    std::vector<std::uint64_t> memory(TreeMatchFinder::memory_size(size, 1u << 12) / 8 + 1, 0);
    TreeMatchFinder late(input.data(), size, 1u << 12, memory.data());
    // Reported lengths grow strictly from 2 to at most 32, so no search can need more than 31 of
    // these entries.
    std::vector<TreeMatch> found(kNice);
    for (std::uint32_t p = 0; p < size; ++p) {
        // At p the tree holds 0 to p - 639, and nothing before p = 639. The window of 4096 exceeds
        // the 4000 positions, so none of them leaves it.
        if (p >= kDelay) late.insert(p - kDelay, kNice, 0xFFFFFFFF);
        const std::uint32_t count = late.search(p, kNice, 0xFFFFFFFF, found.data());
        std::vector<TreeMatch> expected;
        std::uint32_t best = 1;
        for (std::uint32_t offset = kDelay; offset <= p; ++offset) {
            const std::uint32_t length =
                agreement(&input[p], &input[p - offset], 0, std::min(size - p, kNice));
            if (length <= best) continue;
            best = length;
            expected.push_back({length, offset});
        }
        ASSERT_EQ(count, expected.size()) << "position " << p;
        for (std::uint32_t m = 0; m < count; ++m) {
            EXPECT_EQ(found[m].length, expected[m].length) << p;
            EXPECT_EQ(found[m].offset, expected[m].offset) << p;
        }
    }
}

}  // namespace
}  // namespace zeltra::encode

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

#include "support/encode_index_fixture.h"

namespace zeltra::reference {
namespace {

using test::IndexFixture;
using Positions = std::vector<std::uint32_t>;

constexpr std::uint32_t key(std::uint8_t first, std::uint8_t second) {
    return first | std::uint32_t{second} << 8;
}

TEST(MatchIndex, ZeroFilledTablesReadAsEmpty) {
    IndexFixture fixture(1024);
    for (std::uint32_t k = 0; k < kKeyCount; k += 4097) EXPECT_TRUE(fixture.chain(k).empty());
}

TEST(MatchIndex, ChainsHoldTheLastWindowPositionsOfTheirKeyNewestFirst) {
    // A three-letter alphabet makes long, interleaved chains; a window of 16
    // wraps the ring many times. After every insertion each chain must list
    // exactly the positions among the last 16 that carry its key.
    const std::uint32_t window = 16;
    std::vector<std::uint8_t> input(400);
    std::uint32_t state = 12345;
    for (auto& byte : input) {
        state = state * 1103515245 + 12345;
        byte = static_cast<std::uint8_t>('a' + (state >> 16) % 3);
    }
    IndexFixture fixture(window);
    for (std::uint32_t q = 0; q + 1 < input.size(); ++q) {
        fixture.insert_through(input, q);
        std::map<std::uint32_t, Positions> expected;
        for (std::uint32_t c = q + 1; c-- > 0 && q - c < window;) {
            expected[key(input[c], input[c + 1])].push_back(c);
        }
        for (std::uint8_t first = 'a'; first <= 'c'; ++first) {
            for (std::uint8_t second = 'a'; second <= 'c'; ++second) {
                ASSERT_EQ(fixture.chain(key(first, second)), expected[key(first, second)])
                    << "after inserting " << q;
            }
        }
    }
}

TEST(MatchIndex, KeepsTheLastWindowPositionsOfARun) {
    // All of one key: inserting k pushes out k - 1024.
    const std::vector<std::uint8_t> input(1602, 0x41);
    IndexFixture fixture(1024);
    fixture.insert_through(input, 1600);
    const Positions chain = fixture.chain(key(0x41, 0x41));
    ASSERT_EQ(chain.size(), 1024u);
    EXPECT_EQ(chain.front(), 1600u);
    EXPECT_EQ(chain.back(), 577u);
}

TEST(MatchIndex, EvictingTheOnlyNodeOfAKeyStartsAFreshChain) {
    // "XY" at 0 and again at 1024 and 1025 ("XYXY"), filler in between.
    const std::uint32_t window = 1024;
    std::vector<std::uint8_t> input(1100, '.');
    input[0] = 'X';
    input[1] = 'Y';
    input[1024] = 'X';
    input[1025] = 'Y';
    input[1026] = 'X';
    input[1027] = 'Y';
    IndexFixture fixture(window);
    fixture.insert_through(input, 1023);
    EXPECT_EQ(fixture.chain(key('X', 'Y')), Positions{0});
    EXPECT_EQ(fixture.chain(key('Y', '.')), Positions{1});

    // 1024 evicts 0, so it heads a chain of its own.
    fixture.insert_through(input, 1024);
    EXPECT_EQ(fixture.chain(key('X', 'Y')), Positions{1024});
    EXPECT_EQ(fixture.index.node(fixture.index.head[key('X', 'Y')]).older, kNoNode);

    // 1025 evicts 1, the only "Y." and the head of its chain.
    fixture.insert_through(input, 1025);
    EXPECT_TRUE(fixture.chain(key('Y', '.')).empty());
    EXPECT_EQ(fixture.chain(key('Y', 'X')), Positions{1025});

    fixture.insert_through(input, 1026);
    EXPECT_EQ(fixture.chain(key('X', 'Y')), (Positions{1026, 1024}));
    EXPECT_EQ(fixture.chain(key('.', '.')).size(), 1020u);  // 3 to 1022
}

}  // namespace
}  // namespace zeltra::reference

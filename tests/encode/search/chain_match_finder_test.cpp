// The chain finder against the tree finder: the same matches, links and
// choices at every position.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "codec/encode/lazy/choose_match.h"
#include "codec/encode/search/chain_match_finder.h"
#include "support/encode_finder_fixture.h"
#include "support/encode_samples.h"

namespace zeltra::encode {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A chain finder over test-owned, zero-filled tables.
template <class ChainFinder>
class ChainFixture {
    std::vector<std::uint32_t> keys_;
    std::vector<std::uint16_t> links_;
    std::vector<std::uint64_t> heads_;

public:
    ChainFixture(const Bytes& input, std::uint32_t window)
        : keys_(kKeyCount + (ChainFinder::bytes_after_keys(window) + 3) / 4),
          links_(4 * std::size_t{window}),
          heads_(window),
          finder(input.data(), static_cast<std::uint32_t>(input.size()), window, keys_.data(),
                 links_.data(), reinterpret_cast<typename ChainFinder::Head*>(heads_.data())) {}

    ChainFinder finder;
};

// A tree link, or kNoLink when it leads out of the window.
std::uint32_t held(const MatchFinder& finder, std::uint32_t link) {
    return finder.holds(link) ? link : kNoLink;
}

// At every position of input: the tree finder's matches and links, and the
// same choice, exact or above a floor.
template <class ChainFinder = ChainMatchFinder>
void expect_what_the_tree_finder_finds(const Bytes& input, const std::string& name,
                                       std::uint32_t window) {
    const auto size = static_cast<std::uint32_t>(input.size());
    test::FinderFixture tree(input, window);
    ChainFixture<ChainFinder> chains(input, window);
    ChainFinder& finder = chains.finder;
    std::uint32_t last_offset = 1;
    for (std::uint32_t q = 0; q + 1 < size; ++q) {
        tree.insert_through(q);
        finder.insert(q);
        finder.find_matches(2);
        const MatchFinder& expected = tree.finder;
        ASSERT_EQ(finder.match_count(), expected.match_count())
            << name << ", window " << window << " at " << q;
        for (std::uint32_t i = 0; i < finder.match_count(); ++i) {
            const FoundMatch found = finder.matches()[i];
            const FoundMatch wanted = expected.matches()[i];
            ASSERT_EQ(found.position, wanted.position) << q;
            ASSERT_EQ(found.length, wanted.length) << q;
            // The links that the choice follows from a match, as far as the
            // window still holds them.
            ASSERT_EQ(finder.next_short_prefix(found.position),
                      held(expected, expected.next_short_prefix(found.position)))
                << q;
            if (found.length == kLazyKeyLength) {
                ASSERT_EQ(finder.next_key(found.position),
                          held(expected, expected.next_key(found.position)))
                    << q;
            }
        }
        const std::uint32_t left = size - q;
        const std::uint32_t limit = window - 1 < left ? window - 1 : left;
        if (limit < 4) continue;
        MatchChoice choice;
        choose_match(finder, q, limit, 9, last_offset, kEveryChoice, choice);
        MatchChoice wanted;
        choose_match(expected, q, limit, 9, last_offset, kEveryChoice, wanted);
        ASSERT_EQ(choice, wanted) << name << ", window " << window << " at " << q;
        // Above a floor: the same choice when it gains more, else the same
        // or none.
        const std::uint32_t aboves[] = {wanted.gain - 1, wanted.gain, wanted.gain + 5,
                                        q % 97};
        for (const std::uint32_t above : aboves) {
            if (above > wanted.gain + 5) continue;
            const ChoiceFloor floor = choice_floor(input.data(), q, limit, last_offset, above);
            finder.find_matches(floor.shortest);
            MatchChoice above_floor;
            if (!choose_match(finder, q, limit, 9, last_offset, floor, above_floor)) {
                continue;
            }
            const MatchChoice none{0, 0, 0};
            ASSERT_TRUE(above_floor == wanted || (wanted.gain <= above && above_floor == none))
                << name << ", window " << window << " at " << q
                << " above " << above << ": " << above_floor.offset << "/"
                << above_floor.length << "/" << above_floor.gain << " for "
                << wanted.offset << "/" << wanted.length << "/" << wanted.gain;
        }
        if (choice.offset != 0) last_offset = choice.offset;
    }
}

TEST(ChainMatchFinder, FindsWhatTheTreeFinderFinds) {
    // Powers of two, and the whole input.
    const std::uint32_t windows[] = {1, 16, 256, 1024, 5000};
    for (const test::SampleKind kind : test::kAllSampleKinds) {
        const Bytes input = test::make_sample(kind, 5000, 21);
        for (const std::uint32_t window : windows) {
            expect_what_the_tree_finder_finds(input, test::sample_name(kind), window);
            if (HasFatalFailure()) return;
        }
    }
    // More positions than 16-bit links and heads tell apart: heads whose
    // position left the window long ago name positions of other hashes.
    const Bytes input = test::make_sample(test::SampleKind::kMixed, 150000, 5);
    for (const std::uint32_t window : {std::uint32_t{4096}, kLargestChainWindow}) {
        expect_what_the_tree_finder_finds(input, "long mixed", window);
        if (HasFatalFailure()) return;
    }
}

TEST(WideChainMatchFinder, FindsWhatTheTreeFinderFinds) {
    // Offsets beyond 16 bits and heads shared by more than one hash: whole
    // inputs, and windows of a power of two whose slots are reused.
    const struct {
        std::uint32_t size, window;
    } cases[] = {
        {40000, 40000},
        {kLargestWideChainWindow, kLargestWideChainWindow},
        {150000, 1u << 16},
        {150000, kLargestWideChainWindow},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(WideChainMatchFinder::fits(c.window, c.size));
        for (const test::SampleKind kind : {test::SampleKind::kMixed, test::SampleKind::kText,
                                            test::SampleKind::kPeriodic}) {
            const Bytes input = test::make_sample(kind, c.size, 8);
            expect_what_the_tree_finder_finds<WideChainMatchFinder>(input, test::sample_name(kind),
                                                                    c.window);
            if (HasFatalFailure()) return;
        }
    }
    EXPECT_FALSE(WideChainMatchFinder::fits(kLargestWideChainWindow + 1,
                                            kLargestWideChainWindow + 1));
    EXPECT_FALSE(WideChainMatchFinder::fits(100000, 150000));
    EXPECT_FALSE(WideChainMatchFinder::fits(kLargestChainWindow, kLargestChainWindow));
}

}  // namespace
}  // namespace zeltra::encode

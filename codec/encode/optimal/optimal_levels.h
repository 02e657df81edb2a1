// What levels 10 to 12 trade: how far and how hard the match finder looks,
// and how many paths and passes the parser spends.
#pragma once

#include <cstdint>

#include "codec/encode/search/match_finder.h"

namespace zeltra::encode {

inline constexpr std::uint32_t kFirstOptimalLevel = 10;
inline constexpr std::uint32_t kLastOptimalLevel = 12;

struct OptimalSettings {
    std::uint32_t window;       // a power of two: offsets stay below it
    std::uint32_t max_depth;    // same-key positions visited for matches past the finder's key
    std::uint32_t nice_length;  // a match this long is taken whole
    std::uint32_t passes;       // parses of each stretch
    std::uint32_t states;       // paths kept per position (1 in a pass before the last)
    // Farther positions agreeing in four bytes or more, offered at their
    // own length for the last_offset they leave; 0: none.
    std::uint32_t alternative_depth;
    // Longest gap that a run before it bridges (optimal_bridges.h); 0: no
    // such runs.
    std::uint32_t bridge_gap;
    // Tree nodes an insert into the match finder visits.
    std::uint32_t tree_depth;
    // Match lengths up to this are offered one by one; beyond it, only the
    // longest of each run of lengths that cost the same.
    std::uint32_t every_length_up_to;
    // After this many bytes without a match of 4 bytes, as where the input
    // does not compress (packed or encrypted data), only a sample of the
    // positions chosen by their bytes is searched until one finds such a
    // match: the tree walks cost the most there and find nothing. A later
    // repeat of those bytes is searched at the same sample and finds them
    // but for its first few bytes. 0: every position is searched.
    std::uint32_t misses_before_sampling;
};

inline constexpr std::uint32_t kMissesBeforeSampling = 512;

// level is 10, 11 or 12.
inline OptimalSettings optimal_settings(std::uint32_t level) {
    switch (level) {
        case 10:
            return {1u << 20, 0, 48, 1, 1, 0, 0, 16, 48, kMissesBeforeSampling};
        case 11:
            return {1u << 22, 0, 64, 1, 1, 0, 0, 16, 64, kMissesBeforeSampling};
        default:
            return {1u << 22, 32, 512, 2, 8, 2, 6, 64, 0, kMissesBeforeSampling};
    }
}

}  // namespace zeltra::encode

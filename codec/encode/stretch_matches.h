// Gathers the matches of a stretch of positions for the parser: from the tree
// of every position, the nearest match of each length; and, where the level
// asks, from one tree per band start that takes each position that many bytes
// late, the nearest matches at least that far back, whose larger bias can
// code a length in fewer bits.
#pragma once

#include <cstdint>

#include "codec/encode/optimal_levels.h"
#include "codec/encode/tree_match_finder.h"

namespace zeltra::encode {

inline constexpr std::uint32_t kBandCount = 3;

class StretchMatches {
public:
    // Bytes of zero-filled memory the trees take.
    static std::uint64_t memory_size(std::uint32_t size, const OptimalSettings& settings);
    // The most matches one position adds.
    static std::uint32_t most_per_position(const OptimalSettings& settings);

    StretchMatches(const std::uint8_t* input, std::uint32_t size,
                   const OptimalSettings& settings, void* memory);

    // Goes on from start, the first position not yet gathered, to end or
    // until fewer than most_per_position entries of capacity are left (at
    // least one position). Position start + i gets matches[match_begin[i]]
    // to matches[band_begin[i]], nearest first, then those beyond the band
    // starts up to matches[match_begin[i + 1]]. Returns the positions taken.
    std::uint32_t gather(std::uint32_t start, std::uint32_t end, std::uint32_t capacity,
                         std::uint32_t* match_begin, std::uint32_t* band_begin,
                         TreeMatch* matches);

private:
    static TreeMatchFinder band_tree(const std::uint8_t* input, std::uint32_t size,
                                     const OptimalSettings& settings, void* memory,
                                     std::uint32_t band);

    OptimalSettings settings_;
    TreeMatchFinder all_;
    TreeMatchFinder band_[kBandCount];
    std::uint32_t covered_until_ = 0;  // positions inside a match taken whole
};

}  // namespace zeltra::encode

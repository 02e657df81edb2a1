// Gathers the matches of a stretch of positions for the parser. The match
// finder gives each position the nearest match of every length up to its
// tree's key length; beyond that, the positions along its same-key links
// give the longer ones, and along its four-byte links the farther ones that
// leave another last_offset.
#pragma once

#include <cstdint>

#include "codec/encode/optimal/optimal_levels.h"
#include "codec/encode/optimal/optimal_plan.h"
#include "codec/encode/optimal/parse_stretch.h"
#include "codec/encode/optimal/work_memory.h"
#include "codec/encode/search/match_finder.h"

namespace zeltra::encode {

// The optimal compressor's first block, zero-filled: the match finder's key
// table and tree roots, its nodes and its links. Over no memory it only adds
// up the block's size.
struct FinderMemory {
    FinderMemory(void* memory, const OptimalPlan& plan);

    WorkMemory layout;
    std::uint32_t* keys;
    TreeNode* nodes;
    PrefixLinks* links;
};

class StretchMatches {
public:
    // The most matches one position adds.
    static std::uint32_t most_per_position(const OptimalSettings& settings);

    // Over plan.prefix + plan.size bytes of input, in tables laid out in the
    // plan's first block: plan.finder_bytes zero-filled bytes, aligned for
    // 32-bit fields.
    StretchMatches(const std::uint8_t* input, const OptimalPlan& plan, const FinderMemory& tables);

    // Inserts the plan's prefix positions, which get no matches: the first
    // position gathered is plan.prefix.
    void index_prefix(std::uint32_t prefix);

    // Goes on from start, the first position not yet gathered, to end or
    // until fewer than most_per_position entries of capacity are left (at
    // least one position). Position start + i gets matches[match_begin[i]]
    // to matches[alternative_begin[i]], nearest first with strictly growing
    // lengths up to nice_length, the last one extended as far as the input
    // agrees, then up to matches[match_begin[i + 1]] the farther positions
    // that agree in four bytes or more, nearest first, with lengths up to
    // nice_length. Positions inside a match of nice_length or more get
    // none; inside one of 128 bytes or more, all but the last 32 are not
    // even searched, and later positions find them only as the nearest of
    // their two-byte key. After misses_before_sampling bytes without a match
    // of 4 bytes, only half the positions, chosen by their next four bytes,
    // are searched until one finds such a match; the others get the nearest
    // match of their two-byte key.
    // Returns the positions taken.
    std::uint32_t gather(std::uint32_t start, std::uint32_t end, std::uint32_t capacity,
                         std::uint32_t* match_begin, std::uint32_t* alternative_begin,
                         StretchMatch* matches);

private:
    std::uint32_t nearest_matches(std::uint32_t p, StretchMatch* out);
    std::uint32_t alternative_matches(std::uint32_t p, StretchMatch* out);
    // After the search of p, which found count matches: whether the
    // positions after it are sampled.
    void note_misses(std::uint32_t p, const StretchMatch* found, std::uint32_t count);
    bool sampled(std::uint32_t p) const;

    const std::uint8_t* input_;
    std::uint32_t size_;
    OptimalSettings settings_;
    MatchFinder finder_;
    std::uint32_t covered_until_ = 0;  // positions inside a match taken whole
    std::uint32_t unsearched_until_ = 0;  // of those, the ones the finder adds unsearched
    std::uint32_t last_found_ = 0;   // the last position searched with a match of 4 bytes
    bool sampling_ = false;          // only sampled positions are searched
};

}  // namespace zeltra::encode

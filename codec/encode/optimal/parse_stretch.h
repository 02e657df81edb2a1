// A stretch of input as the optimal parser takes it: its positions' matches,
// the runs that bridge a gap, and the prices planned so far.
#pragma once

#include <cstdint>

namespace zeltra::encode {

// A match offered to the parser: length bytes from offset back.
struct StretchMatch {
    std::uint32_t length;
    std::uint32_t offset;
};

// Runs that bridge a gap kept per position (optimal_bridges.h): the longest
// ones that start there.
inline constexpr std::uint32_t kBridgesPerPosition = 2;

// A token of the path: length bytes. offset is 0 for one byte (a ZeroByte,
// NearByte or Literal), kLiteralBlockOffset for a LiteralBlock of length / 256
// runs, and otherwise the offset of a back-reference.
struct PathToken {
    std::uint32_t length;
    std::uint32_t offset;
};
inline constexpr std::uint32_t kLiteralBlockOffset = 0xFFFFFFFF;

// What the parser needs about a stretch of count positions from start.
struct ParseStretch {
    const std::uint8_t* input;
    std::uint32_t start;
    std::uint32_t count;
    // Position i's matches, nearest first, are matches[match_begin[i]] up
    // to matches[alternative_begin[i]]; then, up to matches[match_begin[i +
    // 1]], farther ones taken only at their whole length, for the
    // last_offset they leave.
    const std::uint32_t* match_begin;
    const std::uint32_t* alternative_begin;
    const StretchMatch* matches;
    // kBridgesPerPosition runs per position that bridge a gap
    // (optimal_bridges.h), offered from each of their positions to their
    // ends; null: none.
    const StretchMatch* bridges;
    const std::uint8_t* byte_price;    // price of the one-byte token at each position
    // Index width planned at each position; null before there is a plan:
    // each offset is then priced at the width that suits it best.
    const std::uint8_t* index_width;
    std::uint32_t last_offset;         // in force at start
    std::uint32_t nice_length;         // matches this long are taken whole
    // Lengths up to this are relaxed one by one; beyond it, only the
    // longest of each run of lengths that cost the same.
    std::uint32_t every_length_up_to;
};

}  // namespace zeltra::encode

// The cheapest sequence of tokens over a stretch of input: a shortest path
// over its positions, where every edge is a token priced in bits and the
// path carries the last_offset that makes a RepeatMatch cheap. The literal
// pair and the index width are taken as planned per position; they are
// settled for the chosen tokens afterwards (coder_plans.h).
#pragma once

#include <cstdint>

#include "codec/encode/tree_match_finder.h"
#include "codec/encode/work_memory.h"

namespace zeltra::encode {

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
    // to matches[band_begin[i]]; from there to matches[alternative_begin[i]]
    // follow the nearest ones beyond each band start, for the lengths a
    // larger bias codes in fewer bits; then, up to matches[match_begin[i +
    // 1]], farther ones taken only at their whole length, for the
    // last_offset they leave.
    const std::uint32_t* match_begin;
    const std::uint32_t* band_begin;
    const std::uint32_t* alternative_begin;
    const TreeMatch* matches;
    // kBridgesPerPosition runs per position that bridge a gap
    // (optimal_bridges.h), offered from each of their positions to their
    // ends; null: none.
    const TreeMatch* bridges;
    const std::uint8_t* byte_price;    // price of the one-byte token at each position
    // Index width planned at each position; null before there is a plan:
    // each offset is then priced at the width that suits it best.
    const std::uint8_t* index_width;
    std::uint32_t last_offset;         // in force at start
    std::uint32_t nice_length;         // matches this long are taken whole
};

// Working arrays for stretches of up to capacity positions, keeping up to
// states paths per position: the cheapest ones, each with its own
// last_offset.
struct ParserArrays {
    ParserArrays(WorkMemory& memory, std::uint32_t capacity, std::uint32_t states);

    std::uint32_t states;
    // Per position and state: the path's price, its last_offset, the length
    // of the token that ends it and the state it came from at the token's
    // start. The length tells the token: 1 is one byte, 2 or more a
    // back-reference at the path's last_offset, 0 a LiteralBlock.
    std::uint32_t* price;
    std::uint32_t* last_offset;
    std::uint32_t* arrival_length;
    std::uint8_t* from_state;
    // Per position: the states taken, and once all are, the price of the
    // dearest path (unreached before) and its state.
    std::uint8_t* taken;
    std::uint32_t* dearest;
    std::uint8_t* dearest_state;
    // Per position: the cheapest path that ends in a LiteralBlock there,
    // whether that LiteralBlock goes on from a run before, and the state its
    // first run started from.
    std::uint32_t* block_price;
    std::uint32_t* block_last_offset;
    std::uint8_t* block_continues;
    std::uint8_t* block_from_state;
};

// Finds the cheapest path over the stretch and writes its tokens, in order,
// to tokens (room for stretch.count). Returns the token count; *bits gets
// the path's price.
std::uint32_t parse_optimal(const ParseStretch& stretch, ParserArrays& arrays,
                            PathToken* tokens, std::uint32_t* bits);

}  // namespace zeltra::encode

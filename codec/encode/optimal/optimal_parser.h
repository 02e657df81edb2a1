// The cheapest sequence of tokens over a stretch of input: a shortest path
// over its positions, where every edge is a token priced in bits and the
// path carries the last_offset that makes a RepeatMatch cheap. The literal
// pair and the index width are taken as planned per position; they are
// settled for the chosen tokens afterwards (coder_plans.h).
//
// The state. What a token costs depends on one thing the path has left
// behind: last_offset, which makes a RepeatMatch at that offset far cheaper
// than a Match. So a position is not one node but several: for each
// position the parser keeps up to `states` paths that end there, each the
// cheapest found so far with its own last_offset. Slot i * states + k holds
// path k's price, its last_offset, the length of the token that ends it and
// the state at that token's start; the length alone tells the token (1 one
// byte, 0 a LiteralBlock, otherwise a back-reference at the path's
// last_offset, as every back-reference leaves its own offset there). A new
// path into a position replaces the one with its last_offset when it is
// cheaper; with no such path it takes a free state, or once all are taken
// replaces the dearest when it is cheaper than that. The states of a
// position thus hold distinct last_offsets, and the dearest price, kept per
// position, turns most edges away with one compare.
//
// Every edge goes forward and positions are visited in order, so when the
// walk reaches a position every path into it is final. From each of its
// paths the parser tries the one-byte token and the RepeatMatch at that
// path's last_offset; the matches, the bridges and new LiteralBlocks start
// from the cheapest path only, as a match leaves its own offset whatever
// path it came from. A match of nice_length or more is taken whole: the
// positions it covers are not visited.
//
// A LiteralBlock holds runs of 256 raw bytes, and each run after its first
// costs only its bytes and a continue bit, so LiteralBlocks are kept apart:
// per position, the cheapest path that ends in a LiteralBlock there,
// whether its last run goes on from a LiteralBlock that ended one run
// earlier, and the state its first run started from. That path joins the
// others at its position just before the position is visited. At the end
// the cheapest path at the stretch's end is traced back through the
// from-states into tokens.
//
// Relies on the stretch it is handed (parse_stretch.h: the matches of
// stretch_matches.h, the runs of optimal_bridges.h and the planned prices)
// and on token_prices.h; it writes nothing.
#pragma once

#include <cstdint>

#include "codec/encode/optimal/parse_stretch.h"
#include "codec/encode/optimal/work_memory.h"

namespace zeltra::encode {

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

// Finds the cheapest path over the stretch, keeping 1 to arrays.states
// paths per position, and writes its tokens, in order, to tokens (room for
// stretch.count). Returns the token count; *bits gets the path's price.
std::uint32_t parse_optimal(const ParseStretch& stretch, ParserArrays& arrays,
                            std::uint32_t states, PathToken* tokens, std::uint32_t* bits);

}  // namespace zeltra::encode

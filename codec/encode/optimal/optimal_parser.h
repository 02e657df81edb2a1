// The cheapest sequence of tokens over a stretch of input: a shortest path
// over its positions, where every edge is a token priced in bits and the
// path carries the last_offset that makes a RepeatMatch cheap. The literal
// pair and the index width are taken as planned per position; they are
// settled for the chosen tokens afterwards (coder_plans.h).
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

// Finds the cheapest path over the stretch and writes its tokens, in order,
// to tokens (room for stretch.count). Returns the token count; *bits gets
// the path's price.
std::uint32_t parse_optimal(const ParseStretch& stretch, ParserArrays& arrays,
                            PathToken* tokens, std::uint32_t* bits);

}  // namespace zeltra::encode

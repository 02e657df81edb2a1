// The optimal compressor of levels 10 to 12 (this folder). compress_optimal
// plans the level once (optimal_plan.h) and takes the input a stretch at a
// time: StretchMatches (stretch_matches.h) gathers every position's matches
// from the tree finder, find_bridges
// (optimal_bridges.h) adds the runs that bridge a gap, the parser
// (optimal_parser.h) finds the cheapest tokens at the exact prices of
// token_prices.h, and the coder plans (coder_plans.h, over state_plan.h)
// settle the literal pair of every Literal and the index width of every
// Match for the next pass and for the writing. It relies on the match
// search (search/) and the shared coder (token_coding.h), and on nothing of
// the lazy compressor.
//
// Levels 10 to 12: blocks of the same format as compress_block's, from an
// optimal parse of the whole input. Level 10 is the fastest of the three,
// level 12 makes the smallest blocks.
#pragma once

#include <cstdint>

#include "codec/encode/optimal/optimal_levels.h"
#include "codec/zeltra.h"

namespace zeltra::encode {

// Compresses size bytes of input into output, which holds
// get_needed_buffer_size(size - prefix) bytes, with the header's checksum
// unless no_checksum is 1. The first prefix bytes are a dictionary's: indexed
// as earlier input, coded by no token. Memory comes from alloc in two
// blocks, the match finder's and the parser's, of the sizes
// plan_optimal(size - prefix, level, prefix) gives (optimal_plan.h), returned
// to free before the call returns. Returns the block length, or 0 when level
// is not 10 to 12, memory cannot be obtained, or the block would not be
// smaller than the input.
std::uint32_t compress_optimal(const std::uint8_t* input, std::uint32_t size,
                               std::uint8_t* output, std::uint32_t level, AllocCallback alloc,
                               FreeCallback free, std::uint32_t no_checksum,
                               std::uint32_t prefix = 0);

}  // namespace zeltra::encode

// What the optimal compressor works out once for a level and an input size,
// before it obtains any memory: the level's settings, how many positions a
// stretch takes and how many matches it gathers for them, and the sizes of
// the two blocks it asks for. The parts are built on the plan and lay
// themselves out in their block: the finder's tables and the trees in the
// first (FinderMemory, stretch_matches.h), the parser's arrays in the second
// (ParserMemory, parser_memory.h). The plan sizes each block by laying it
// out over no memory, so that sizing and carving cannot disagree.
#pragma once

#include <cstdint>

#include "codec/encode/optimal/optimal_levels.h"

namespace zeltra::encode {

struct OptimalPlan {
    OptimalSettings settings;
    std::uint32_t size;              // input bytes to code
    std::uint32_t prefix;            // dictionary bytes indexed before them
    std::uint32_t finder_window;     // the match finder's: min(prefix + size, settings.window)
    std::uint32_t stretch_capacity;  // positions per stretch
    std::uint32_t match_capacity;    // matches gathered per stretch
    std::uint32_t finder_bytes;      // the first block, zero-filled
    std::uint32_t parser_bytes;      // the second block
};

// The plan of level 10, 11 or 12 for size bytes of input after prefix bytes
// of a dictionary; all 0 for another level or an empty input.
OptimalPlan plan_optimal(std::uint32_t size, std::uint32_t level, std::uint32_t prefix = 0);

// The plan of any settings for size >= 1 bytes.
OptimalPlan plan_optimal(std::uint32_t size, const OptimalSettings& settings,
                         std::uint32_t prefix = 0);

}  // namespace zeltra::encode

// zeltra -d --range: the content bytes [first, end) of a regular file,
// decoding only the blocks that cover them.
#pragma once

#include <cstdint>

#include "cli/frame_stream.h"

namespace zeltra::cli {

// Writes the bytes to output, fewer when the content ends first; the
// outcome's blocks are those decoded. Throws std::runtime_error with the
// decoder's reason. threads as -T gives them (0: one per usable CPU);
// dictionary as -D gives it (null: none).
Outcome read_range(int input, int output, std::uint64_t first, std::uint64_t end, unsigned threads,
                   const frame::Dictionary* dictionary);

}  // namespace zeltra::cli

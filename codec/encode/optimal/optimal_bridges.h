// Runs that bridge a gap. Where the input agrees with itself at an offset,
// stops agreeing for a few bytes and then agrees again, a Match over the run
// before the gap leaves that offset in last_offset, and once the gap's bytes
// are coded one by one a RepeatMatch takes the run after it for far fewer
// bits than a Match. The match finder gives a position only the nearest
// offset of each length, so the run before the gap is often not among its
// matches; the optimal parser offers these runs beside them.
#pragma once

#include <cstdint>

#include "codec/encode/optimal/parse_stretch.h"

namespace zeltra::encode {

// A run is followed back this far at most.
inline constexpr std::uint32_t kLongestBridge = 512;

// For each nearest match of three bytes or more in the stretch, follows its
// offset back from the match's start over 1 to gap bytes that disagree and
// then over the run before them that agrees. Keeps in
// runs[kBridgesPerPosition * i] on the longest such runs that start at
// position stretch.start + i, with their lengths (0: none). Each run lies
// inside the stretch, is 2 bytes or longer, and agrees with the bytes its
// offset back. Reads neither the stretch's bridges nor its prices.
void find_bridges(const ParseStretch& stretch, std::uint32_t gap, StretchMatch* runs);

}  // namespace zeltra::encode

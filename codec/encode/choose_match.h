#pragma once

#include <cstdint>

#include "codec/encode/chain_match_finder.h"
#include "codec/encode/match_choice.h"
#include "codec/encode/match_finder.h"

namespace zeltra::encode {

// The choice at s, the position the finder inserted last, of at most limit
// bytes: what a walk over every earlier position of s's key in the window,
// nearest first, returns when it keeps the candidate of greatest gain
// (8 bits per byte plus one, less its estimated cost; the nearest wins a
// tie), asks each candidate to agree in at least the length of the one
// before it, grows agreements four bytes at a time while below limit - 4,
// and stops once a kept candidate at offset 1 reaches 65 bytes. Only the
// candidates that can change that result are looked at. The choice is
// written to choice rather than returned: a returned MatchChoice is put
// together in memory and read back wider than it was written, which stalls.
void choose_match(const MatchFinder& finder, std::uint32_t s, std::uint32_t limit,
                  std::uint32_t index_width, std::uint32_t last_offset, MatchChoice& choice);

// The same over a chain finder whose find_matches() has run at s.
void choose_match(const ChainMatchFinder& finder, std::uint32_t s, std::uint32_t limit,
                  std::uint32_t index_width, std::uint32_t last_offset, MatchChoice& choice);

}  // namespace zeltra::encode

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
// candidates that can change that result are looked at.
//
// The choice is exact when its gain is above floor.above; otherwise it may
// be (0, 0, 0) instead, and the search passes over the candidates shorter
// than floor.shortest, which cannot get above it. Returns false when that
// left the choice undecided: then it is to be made again with kEveryChoice.
// The chain finder's find_matches() must have run at s with
// floor.shortest. The choice is written to choice rather than returned: a
// returned MatchChoice is put together in memory and read back wider than
// it was written, which stalls.
struct ChoiceFloor {
    std::uint32_t above;
    std::uint32_t shortest;
};
inline constexpr ChoiceFloor kEveryChoice{0, 2};

bool choose_match(const MatchFinder& finder, std::uint32_t s, std::uint32_t limit,
                  std::uint32_t index_width, std::uint32_t last_offset, const ChoiceFloor& floor,
                  MatchChoice& choice);

bool choose_match(const ChainMatchFinder& finder, std::uint32_t s, std::uint32_t limit,
                  std::uint32_t index_width, std::uint32_t last_offset, const ChoiceFloor& floor,
                  MatchChoice& choice);

// The floor of a choice at s that matters only above the gain above: the
// shortest length that can gain more, as a RepeatMatch when the candidate
// at the last offset agrees in that many bytes.
ChoiceFloor choice_floor(const std::uint8_t* input, std::uint32_t s, std::uint32_t limit,
                         std::uint32_t last_offset, std::uint32_t above);

}  // namespace zeltra::encode

#pragma once

#include <cstdint>

#include "codec/encode/lazy/match_choice.h"
#include "codec/encode/search/chain_match_finder.h"
#include "codec/encode/search/match_finder.h"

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
// A chain finder's find_matches() must have run at s with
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

bool choose_match(const WideChainMatchFinder& finder, std::uint32_t s, std::uint32_t limit,
                  std::uint32_t index_width, std::uint32_t last_offset, const ChoiceFloor& floor,
                  MatchChoice& choice);

// The longest floor of a choice: below the kept run of the previous byte
// that ends a walk (65 bytes), so that such a run is never passed over.
inline constexpr std::uint32_t kLongestFloor = 64;

// The shortest length whose RepeatMatch gains more than gain, at most
// kLongestFloor.
std::uint32_t shortest_repeat_gaining(std::uint32_t gain);

// The floor of a choice at s that matters only above the gain above: the
// shortest length that can gain more, as a RepeatMatch when the candidate
// at the last offset agrees in that many bytes. Inline: it is asked for at
// nearly every step.
inline ChoiceFloor choice_floor(const std::uint8_t* input, std::uint32_t s, std::uint32_t limit,
                                std::uint32_t last_offset, std::uint32_t above) {
    // Any other token of up to 5 bytes costs at least 9 bits (a ShortMatch),
    // a longer one at least 14 (a Match of the smallest class and length
    // code).
    if (above < 8) return {above, 2};
    std::uint32_t shortest = above / 8 + 2;
    if (shortest > 5) shortest = (above + 13) / 8 + 1;
    if (shortest > kLongestFloor) shortest = kLongestFloor;
    // Only the candidate at the last offset can be a RepeatMatch, which
    // costs at most 9 bits below 64 bytes, so it gains more only from the
    // length that ends that at its agreement, or a shorter one.
    if (last_offset > s) return {above, shortest};
    const std::uint32_t reach = shortest < limit ? shortest : limit;
    const std::uint32_t agreed = agreement(input + s, input + (s - last_offset), 0, reach);
    if (8 * agreed + 1 <= above) return {above, shortest};
    const std::uint32_t repeat_shortest = shortest_repeat_gaining(above);
    return {above, repeat_shortest < shortest ? repeat_shortest : shortest};
}

}  // namespace zeltra::encode

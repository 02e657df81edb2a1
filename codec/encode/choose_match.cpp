/*
 * Picks the match at s by walking its key's chain from the nearest position outward. Each turn
 * prices one candidate from find_next_candidate, keeps it if it gains more bits than the best so
 * far, and hands its node and length to the next call.
 */
#include "codec/encode/choose_match.h"

#include "codec/encode/candidate_walk.h"
#include "codec/encode/match_cost.h"

namespace zeltra::encode {

namespace {

// A kept run of the previous byte this long is taken without looking further.
constexpr std::uint32_t kLongRunLength = 65;

}  // namespace

MatchChoice choose_match(const MatchIndex& index, const std::uint8_t* input, std::uint32_t s,
                         std::uint32_t limit, std::uint32_t index_width,
                         std::uint32_t last_offset) {
    MatchChoice best{0, 0, 0};
    std::uint32_t min_length = 2;
    std::uint32_t after = kNoNode;
    for (;;) {
        const Candidate candidate = find_next_candidate(index, input, s, min_length, limit, after);
        if (candidate.node == kNoNode) break;
        const std::uint32_t value = 8 * candidate.length + 1;
        const std::uint32_t cost =
            estimate_match_cost(candidate.offset, candidate.length, index_width, last_offset);
        // Both are unsigned, so value > cost must hold before subtracting: length 5 gives value
        // 41, and a cost of 50 would wrap to a huge gain.
        if (value > cost && value - cost > best.gain) {
            best = {candidate.offset, candidate.length, value - cost};
            if (candidate.offset == 1 && candidate.length >= kLongRunLength) break;
        }
        min_length = candidate.length;
        after = candidate.node;
    }
    return best;
}

}  // namespace zeltra::encode

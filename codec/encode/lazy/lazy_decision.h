#pragma once

#include <cstdint>

#include "codec/encode/lazy/match_choice.h"

namespace zeltra::encode {

struct LazyDecision {
    bool match_here;      // code here's match; otherwise one byte and keep pending
    MatchChoice pending;  // with one byte coded: the choice to use one position on
};

// Chooses between coding here's match and coding one byte so that next, the
// choice one position on, can be taken instead. next's gain counts 3 bits
// less; the pending choice carries the lowered gain plus 3 back.
// Inline: called at every step, and its result is read field by field.
inline LazyDecision decide_lazy(const MatchChoice& here, const MatchChoice& next,
                                std::uint32_t literal_width) {
    const std::uint32_t adjusted = next.gain >= 3 ? next.gain - 3 : next.gain;
    const bool code_byte = (next.length != 0 && adjusted > here.gain) || here.length == 0 ||
                           here.gain < 8 - literal_width;
    if (!code_byte) return {true, {0, 0, 0}};
    return {false, {next.offset, next.length, adjusted + 3}};
}

// The gain of next at or below which decide_lazy codes here's match, also
// when next is taken as (0, 0, 0): here's gain plus 3 when here has a match
// of 2 or more (more than 8 - literal_width); otherwise 0, as every next
// counts.
inline std::uint32_t next_gain_that_counts_above(const MatchChoice& here) {
    return here.length != 0 && here.gain >= 2 ? here.gain + 3 : 0;
}

}  // namespace zeltra::encode

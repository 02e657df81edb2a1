#pragma once

#include <cstdint>

#include "codec/encode/match_choice.h"

namespace zeltra::encode {

struct LazyDecision {
    bool match_here;      // code here's match; otherwise one byte and keep pending
    MatchChoice pending;  // with one byte coded: the choice to use one position on
};

// Chooses between coding here's match and coding one byte so that next, the
// choice one position on, can be taken instead. next's gain counts 3 bits
// less; the pending choice carries the lowered gain plus 3 back.
LazyDecision decide_lazy(const MatchChoice& here, const MatchChoice& next,
                         std::uint32_t literal_width);

}  // namespace zeltra::encode

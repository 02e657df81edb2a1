/*
 * Weighs the gain of matching here against the gain one byte later, less 3: against 10 here, 13
 * drops to 10 and loses, 14 drops to 11 and wins.
 */
#include "codec/encode/lazy_decision.h"

namespace zeltra::encode {

LazyDecision decide_lazy(const MatchChoice& here, const MatchChoice& next,
                         std::uint32_t literal_width) {
    // A gain below 3 stays whole, as the unsigned subtraction would wrap.
    const std::uint32_t adjusted = next.gain >= 3 ? next.gain - 3 : next.gain;
    const bool code_byte = (next.length != 0 && adjusted > here.gain) || here.length == 0 ||
                           here.gain < 8 - literal_width;
    if (!code_byte) return {true, {0, 0, 0}};
    return {false, {next.offset, next.length, adjusted + 3}};
}

}  // namespace zeltra::encode

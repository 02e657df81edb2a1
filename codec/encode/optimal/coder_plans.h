// The two coder states the optimal parser plans after it has chosen its
// tokens: the literal pair of every Literal, and the index width of every
// Match with an explicit offset.
#pragma once

#include <cstdint>

#include "codec/encode/optimal/state_plan.h"

namespace zeltra::encode {

// Literal pair states: width 8 (base 0), width 7 with bases 0 to 128 (a base
// never wraps a byte past 255), and, before the first change, none at all.
inline constexpr std::uint32_t kWidthEightPair = 0;
inline constexpr std::uint32_t kHighestSevenBitBase = 128;
inline constexpr std::uint32_t kNoPair = kHighestSevenBitBase + 2;
inline constexpr std::uint32_t kLiteralPairStates = kNoPair + 1;

inline std::uint32_t pair_width(std::uint32_t pair) { return pair == kWidthEightPair ? 8 : 7; }
inline std::uint8_t pair_base(std::uint32_t pair) {
    return static_cast<std::uint8_t>(pair == kWidthEightPair ? 0 : pair - 1);
}
inline std::uint32_t seven_bit_pair(std::uint32_t base) { return base + 1; }

// Price of a Literal of byte in pair: kNoPrice when the pair cannot code it.
inline std::uint32_t literal_price(std::uint32_t pair, std::uint8_t byte) {
    if (pair == kWidthEightPair) return 9;
    if (pair == kNoPair) return kNoPrice;
    const std::uint32_t base = pair - 1;
    return byte >= base && byte - base <= 127 ? 8 : kNoPrice;
}

// Index widths 1 to kWidestIndex; state w - 1 is width w.
inline constexpr std::uint32_t kWidestIndex = 24;

// Chooses the pair of each of count literal bytes, starting from pair
// initial; returns the total price of the literals and the changes.
std::uint32_t plan_literal_pairs(const std::uint8_t* bytes, std::uint32_t count,
                                 std::uint32_t initial, PlanScratch scratch,
                                 std::uint8_t* chosen);

// Chooses the index width of each of count Match offsets, starting from
// width initial; chosen[t] holds the width itself. Returns the total price
// of the offset parts and the changes.
std::uint32_t plan_index_widths(const std::uint32_t* offsets, std::uint32_t count,
                                std::uint32_t initial, PlanScratch scratch,
                                std::uint8_t* chosen);

}  // namespace zeltra::encode

/*
 * Phrases two choices of coder state as models for plan_states: a model has a fixed number of
 * states, a price for changing to a state and a price for coding an item in it. kNoPrice marks
 * what a state cannot do. The index width plan counts its states from 0 and turns them back into
 * widths at the end.
 */
#include "codec/encode/optimal/coder_plans.h"

#include "codec/encode/optimal/token_prices.h"

namespace zeltra::encode {

namespace {

// Sticks at kNoPrice once either side has reached it, so a state that could not code one item
// never looks affordable after later ones.
inline void add_price(std::uint32_t& total, std::uint32_t price) {
    total = total >= kNoPrice || price >= kNoPrice ? kNoPrice : total + price;
}

struct LiteralPairModel {
    static constexpr std::uint32_t kStates = kLiteralPairStates;
    const std::uint8_t* bytes;

    std::uint32_t change_price(std::uint32_t pair) const {
        // No change leads to the empty pair, and add_prices lets it code nothing: it can only be
        // the state a plan starts from.
        if (pair == kNoPair) return kNoPrice;
        return price::literal_width_change(pair_width(pair));
    }

    void add_prices(std::uint32_t item, std::uint32_t* prices) const {
        const std::uint32_t byte = bytes[item];
        add_price(prices[kWidthEightPair], price::literal(8));
        // Width 7 codes byte with the bases byte - 127 to byte.
        const std::uint32_t lowest = byte > 127 ? byte - 127 : 0;
        // Byte 200 allows the bases 73 to 128, byte 50 the bases 0 to 50.
        const std::uint32_t highest = byte < kHighestSevenBitBase ? byte : kHighestSevenBitBase;
        for (std::uint32_t base = 0; base <= kHighestSevenBitBase; ++base) {
            std::uint32_t& total = prices[seven_bit_pair(base)];
            add_price(total, base >= lowest && base <= highest ? price::literal(7) : kNoPrice);
        }
        prices[kNoPair] = kNoPrice;
    }
};

struct IndexWidthModel {
    static constexpr std::uint32_t kStates = kWidestIndex;
    const std::uint32_t* offsets;

    std::uint32_t change_price(std::uint32_t state) const {
        return price::index_width_change(state + 1);
    }

    void add_prices(std::uint32_t item, std::uint32_t* prices) const {
        for (std::uint32_t state = 0; state < kStates; ++state) {
            add_price(prices[state], price::match_offset(offsets[item], state + 1));
        }
    }
};

}  // namespace

std::uint32_t plan_literal_pairs(const std::uint8_t* bytes, std::uint32_t count,
                                 std::uint32_t initial, PlanScratch scratch,
                                 std::uint8_t* chosen) {
    return plan_states(LiteralPairModel{bytes}, count, initial, scratch, chosen);
}

std::uint32_t plan_index_widths(const std::uint32_t* offsets, std::uint32_t count,
                                std::uint32_t initial, PlanScratch scratch,
                                std::uint8_t* chosen) {
    const std::uint32_t total =
        plan_states(IndexWidthModel{offsets}, count, initial - 1, scratch, chosen);
    // From states back to widths: state 0 is width 1.
    for (std::uint32_t item = 0; item < count; ++item) ++chosen[item];
    return total;
}

}  // namespace zeltra::encode

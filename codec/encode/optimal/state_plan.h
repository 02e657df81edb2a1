// Cheapest assignment of coder states to a sequence of items (the literals of
// a stretch, say, and their literal pairs), where each item has a price in
// each state and changing the state before an item costs the price of the
// token that changes it.
#pragma once

#include <cstdint>

namespace zeltra::encode {

inline constexpr std::uint32_t kNoPrice = 0x3FFFFFFF;

// Per item: the best state before it and where that state's run began.
struct PlanScratch {
    std::uint8_t* best_state;
    std::uint32_t* best_start;
};

// Model provides kStates (at most 256), add_prices(item, prices) that adds
// the item's price in every state to prices[] (kNoPrice where the state
// cannot code it, and kNoPrice stays kNoPrice), and change_price(state).
// Writes each item's state to chosen, starting from state initial, and
// returns the total price. Ties go to the lowest state.
template <class Model>
std::uint32_t plan_states(const Model& model, std::uint32_t item_count, std::uint32_t initial,
                          PlanScratch scratch, std::uint8_t* chosen) {
    constexpr std::uint32_t kStates = Model::kStates;
    constexpr std::uint32_t kFromStart = 0xFFFFFFFF;
    std::uint32_t prices[kStates];
    std::uint32_t run_start[kStates];
    for (std::uint32_t s = 0; s < kStates; ++s) {
        prices[s] = kNoPrice;
        run_start[s] = kFromStart;
    }
    prices[initial] = 0;

    const auto cheapest = [&] {
        std::uint32_t best = 0;
        for (std::uint32_t s = 1; s < kStates; ++s) {
            if (prices[s] < prices[best]) best = s;
        }
        return best;
    };
    for (std::uint32_t item = 0; item < item_count; ++item) {
        const std::uint32_t best = cheapest();
        scratch.best_state[item] = static_cast<std::uint8_t>(best);
        scratch.best_start[item] = run_start[best];
        const std::uint32_t from = prices[best];
        for (std::uint32_t s = 0; s < kStates; ++s) {
            const std::uint32_t changed = from + model.change_price(s);
            if (changed < prices[s]) {
                prices[s] = changed;
                run_start[s] = item;
            }
        }
        model.add_prices(item, prices);
    }

    // Walk the runs back: each began with a change from the best state
    // before it.
    std::uint32_t state = cheapest();
    const std::uint32_t total = prices[state];
    std::uint32_t end = item_count;
    std::uint32_t start = run_start[state];
    while (start != kFromStart) {
        for (std::uint32_t item = start; item < end; ++item) {
            chosen[item] = static_cast<std::uint8_t>(state);
        }
        end = start;
        state = scratch.best_state[start];
        start = scratch.best_start[end];
    }
    for (std::uint32_t item = 0; item < end; ++item) chosen[item] = static_cast<std::uint8_t>(state);
    return total;
}

}  // namespace zeltra::encode

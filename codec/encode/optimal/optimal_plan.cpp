/*
 * Turns a level, or settings given directly, into the sizes of one compression. The level form
 * checks its input and hands over to the settings form, which fixes the capacities first and then
 * measures both blocks from them.
 */
#include "codec/encode/optimal/optimal_plan.h"

#include "codec/encode/optimal/parser_memory.h"
#include "codec/encode/optimal/stretch_matches.h"

namespace zeltra::encode {

namespace {

// Positions per stretch, and the matches kept per position on average.
constexpr std::uint32_t kStretchLength = 1u << 17;
constexpr std::uint32_t kMatchesPerPosition = 6;

}  // namespace

OptimalPlan plan_optimal(std::uint32_t size, std::uint32_t level, std::uint32_t prefix) {
    if (size == 0 || level < kFirstOptimalLevel || level > kLastOptimalLevel) return {};
    return plan_optimal(size, optimal_settings(level), prefix);
}

OptimalPlan plan_optimal(std::uint32_t size, const OptimalSettings& settings,
                         std::uint32_t prefix) {
    OptimalPlan plan{};
    plan.settings = settings;
    plan.size = size;
    plan.prefix = prefix;
    const std::uint32_t positions = prefix + size;
    plan.finder_window = positions < settings.window ? positions : settings.window;
    plan.stretch_capacity = size < kStretchLength ? size : kStretchLength;
    // An average, not a limit per position: 1000 input bytes give 6000 matches, plus room for one
    // position's fullest list.
    plan.match_capacity = plan.stretch_capacity * kMatchesPerPosition +
                          StretchMatches::most_per_position(settings);
    const FinderMemory finder(nullptr, plan);
    plan.finder_bytes = static_cast<std::uint32_t>(finder.layout.used());
    // Reads stretch_capacity, match_capacity and settings from the plan, so these must be set by
    // now.
    const ParserMemory parser(nullptr, plan);
    plan.parser_bytes = static_cast<std::uint32_t>(parser.layout.used());
    return plan;
}

}  // namespace zeltra::encode

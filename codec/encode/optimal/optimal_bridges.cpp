#include "codec/encode/optimal/optimal_bridges.h"

namespace zeltra::encode {

namespace {

constexpr std::uint32_t kShortestFollower = 3;
constexpr std::uint32_t kShortestBridge = 2;

// Keeps run among the longest ones of its start, one per offset.
void keep_run(StretchMatch* slots, StretchMatch run) {
    std::uint32_t target = 0;
    for (std::uint32_t s = 0; s < kBridgesPerPosition; ++s) {
        if (slots[s].offset == run.offset) {
            target = s;
            break;
        }
        if (slots[s].length < slots[target].length) target = s;
    }
    if (run.length > slots[target].length) slots[target] = run;
}

}  // namespace

void find_bridges(const ParseStretch& stretch, std::uint32_t gap, StretchMatch* runs) {
    const std::uint8_t* input = stretch.input;
    const std::uint32_t start = stretch.start;
    for (std::uint32_t i = 0; i < stretch.count * kBridgesPerPosition; ++i) runs[i] = {0, 0};
    for (std::uint32_t q = 0; q < stretch.count; ++q) {
        for (std::uint32_t m = stretch.match_begin[q]; m < stretch.alternative_begin[q]; ++m) {
            const StretchMatch match = stretch.matches[m];
            if (match.length < kShortestFollower) continue;
            const std::uint32_t offset = match.offset;
            // Back over the gap: the bytes before start + q that differ from
            // theirs offset back, at least one.
            std::uint32_t end = start + q;
            while (start + q - end < gap && end > start && end > offset &&
                   input[end - 1] != input[end - 1 - offset]) {
                --end;
            }
            if (end == start + q) continue;
            // Then over the run that agrees.
            std::uint32_t first = end;
            while (end - first < kLongestBridge && first > start && first > offset &&
                   input[first - 1] == input[first - 1 - offset]) {
                --first;
            }
            if (end - first < kShortestBridge) continue;
            keep_run(runs + std::uint64_t{first - start} * kBridgesPerPosition,
                     {end - first, offset});
        }
    }
}

}  // namespace zeltra::encode

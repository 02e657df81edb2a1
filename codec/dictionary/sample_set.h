// The training samples as the trainer reads them: their bytes one after
// another and the size of each.
#pragma once

#include <cstdint>

namespace zeltra::dictionary {

struct SampleSet {
    const std::uint8_t* bytes;
    const std::uint32_t* sizes;
    const std::uint32_t* starts;  // where each sample begins, then total
    std::uint32_t count;
    std::uint32_t total;  // the sum of sizes
    std::uint32_t largest;

    // The sample that holds byte position.
    std::uint32_t sample_at(std::uint32_t position) const;
};

}  // namespace zeltra::dictionary

// The training samples as the trainer reads them: their bytes one after
// another and the size of each.
#pragma once

#include <cstdint>

namespace zeltra::dictionary {

struct SampleSet {
    const std::uint8_t* bytes;
    const std::uint32_t* sizes;
    std::uint32_t count;
    std::uint32_t total;  // the sum of sizes
    std::uint32_t largest;
};

}  // namespace zeltra::dictionary

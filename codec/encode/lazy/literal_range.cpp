/*
 * One pass finds the lowest and highest byte, and their distance decides: 10 and 137 lie 127 apart
 * and give width 7 with base 10, while 10 and 138 give width 8.
 */
#include "codec/encode/lazy/literal_range.h"

namespace zeltra::encode {

void analyze_literal_range(const std::uint8_t* data, std::uint32_t count, std::uint8_t& base,
                           std::uint32_t& width) {
    std::uint8_t low = 255;
    std::uint8_t high = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (data[i] < low) low = data[i];
        if (data[i] > high) high = data[i];
    }
    if (high == low) return;
    if (high - low <= 127) {
        width = 7;
        base = low;
    } else {
        width = 8;
        base = 0;
    }
}

}  // namespace zeltra::encode

#pragma once

#include <cstdint>

#include "codec/format/block_format.h"

namespace zeltra::encode {

// Makes a candidate worthless when its offset band cannot express its length.
inline constexpr std::uint32_t kInexpressibleLength = 0xFFFFF;

// Bits of the interleaved gamma code of value >= 2, and 0 for 1.
inline std::uint32_t gamma_bits(std::uint32_t value) {
#if defined(__GNUC__)
    return 2 * (31 - static_cast<std::uint32_t>(__builtin_clz(value)));
#else
    return format::gamma_code_bits(value);
#endif
}

// Estimated bits of the token that would carry a match: 9 for a ShortMatch,
// one less than the length's gamma code for a RepeatMatch, and for a Match 10
// (whatever the index width), the class code and the biased length code.
// Every cost is worked out and the right one picked without a branch: which
// token applies is hard to predict.
inline std::uint32_t estimate_match_cost(std::uint32_t offset, std::uint32_t length,
                                         std::uint32_t index_width, std::uint32_t last_offset) {
    const std::uint32_t repeat_cost = gamma_bits(length) - 1;
    const std::uint32_t bias = offset <= 127 ? 4
                                             : std::uint32_t{offset >= 639} +
                                                   std::uint32_t{offset >= 14335} +
                                                   std::uint32_t{offset >= 65536};
    // The OR keeps the value from 0; the code of a length below 2 is not used.
    const std::uint32_t length_bits =
        length >= bias + 2 ? gamma_bits((length - bias) | 1) : kInexpressibleLength;
    const std::uint32_t match_cost = 10 + gamma_bits((offset >> index_width) + 3) + length_bits;
    const std::uint32_t other_cost = offset <= 127 && length <= 5 ? 9 : match_cost;
    return offset == last_offset ? repeat_cost : other_cost;
}

}  // namespace zeltra::encode

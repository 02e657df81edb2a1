#pragma once

#include <cstdint>

#include "codec/format/block_format.h"

namespace zeltra::encode {

// Makes a candidate worthless when its offset band cannot express its length.
inline constexpr std::uint32_t kInexpressibleLength = 0xFFFFF;

// Estimated bits of the token that would carry a match: 9 for a ShortMatch,
// one less than the length's gamma code for a RepeatMatch, and for a Match 10
// (whatever the index width), the class code and the biased length code.
// Every cost is worked out and the right one picked without a branch: which
// token applies is hard to predict.
inline std::uint32_t estimate_match_cost(std::uint32_t offset, std::uint32_t length,
                                         std::uint32_t index_width, std::uint32_t last_offset) {
    const std::uint32_t repeat_cost = format::gamma_code_bits(length) - 1;
    const std::uint32_t bias = format::offset_bias(offset);
    const std::uint32_t length_bits = length >= bias + 2 ? format::gamma_code_bits(length - bias)
                                                         : kInexpressibleLength;
    const std::uint32_t match_cost =
        10 + format::gamma_code_bits((offset >> index_width) + 3) + length_bits;
    const std::uint32_t other_cost = offset <= 127 && length <= 5 ? 9 : match_cost;
    return offset == last_offset ? repeat_cost : other_cost;
}

}  // namespace zeltra::encode

#pragma once

#include <cstdint>

#include "codec/format/block_format.h"

namespace zeltra::encode {

// Makes a candidate worthless when its offset band cannot express its length.
inline constexpr std::uint32_t kInexpressibleLength = 0xFFFFF;

// Estimated bits of the token that would carry a match: 9 for a ShortMatch,
// one less than the length's gamma code for a RepeatMatch, and for a Match 10
// (whatever the index width), the class code and the biased length code.
inline std::uint32_t estimate_match_cost(std::uint32_t offset, std::uint32_t length,
                                         std::uint32_t index_width, std::uint32_t last_offset) {
    if (offset == last_offset) return format::gamma_code_bits(length) - 1;
    if (offset <= 127 && length <= 5) return 9;
    const std::uint32_t bias = format::offset_bias(offset);
    const std::uint32_t length_bits = length >= bias + 2
                                          ? format::gamma_code_bits(length - bias)
                                          : kInexpressibleLength;
    return 10 + format::gamma_code_bits((offset >> index_width) + 3) + length_bits;
}

}  // namespace zeltra::encode

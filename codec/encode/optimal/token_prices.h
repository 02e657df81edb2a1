// Exact sizes in bits of every token the stream can hold, as a decoder reads
// them. The optimal parser prices its choices with these, so a block's size
// is the sum of the prices of its tokens.
#pragma once

#include <cstdint>

#include "codec/format/block_format.h"

namespace zeltra::encode::price {

// Interleaved gamma code of value >= 2: two bits per bit below the leading 1.
inline std::uint32_t gamma(std::uint32_t value) {
    return 2 * static_cast<std::uint32_t>(31 - __builtin_clz(value));
}

// The largest value whose gamma code is as long as value's (value >= 1).
inline std::uint32_t gamma_bucket_end(std::uint32_t value) {
    return (2u << (31 - __builtin_clz(value))) - 1;
}

// ZeroByte and NearByte: prefix 001 and a 4-bit code.
inline constexpr std::uint32_t kByteEscape = 7;
// ShortMatch and EndMarker: prefix 000, 7-bit offset, 2-bit length code.
inline constexpr std::uint32_t kShortMatch = 12;
inline constexpr std::uint32_t kEndMarker = 12;
inline constexpr std::uint32_t kShortMatchFarthest = 127;
inline constexpr std::uint32_t kShortMatchLongest = 5;
// A LiteralBlock: its 8-bit escape, then per run 256 bytes and a continue bit.
inline constexpr std::uint32_t kLiteralBlockEscape = 8;
inline constexpr std::uint32_t kLiteralRun = 8 * format::kLiteralRunLength + 1;

inline std::uint32_t literal(std::uint32_t literal_width) { return 1 + literal_width; }

// A RepeatMatch: prefix 01 and class value 2, then its gamma-coded length.
inline constexpr std::uint32_t kRepeatMatchPrefix = 4;
inline std::uint32_t repeat_match(std::uint32_t length) {
    return kRepeatMatchPrefix + gamma(length);
}

// The part of a Match that depends on its offset: prefix 01, the gamma-coded
// class and the low offset bits.
inline std::uint32_t match_offset(std::uint32_t offset, std::uint32_t index_width) {
    return 2 + gamma((offset >> index_width) + 3) + index_width;
}

// 9 bits to width 8; 17 to width 7, which carries its base.
inline std::uint32_t literal_width_change(std::uint32_t literal_width) {
    return literal_width == 8 ? 9 : 17;
}

// The 4-bit form up to width 15, the 5-bit form up to 31.
inline std::uint32_t index_width_change(std::uint32_t index_width) {
    return index_width < 16 ? 16 : 17;
}

}  // namespace zeltra::encode::price

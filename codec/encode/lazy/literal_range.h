#pragma once

#include <cstdint>

namespace zeltra::encode {

// Picks the literal width and base that fit every one of count >= 1 bytes at
// data: width 7 with the lowest byte as base when the bytes span at most 127
// values, else width 8 with base 0. When all bytes are equal there is no
// answer and base and width keep what the caller put in them.
void analyze_literal_range(const std::uint8_t* data, std::uint32_t count, std::uint8_t& base,
                           std::uint32_t& width);

}  // namespace zeltra::encode

#pragma once

#include <cstdint>

namespace zeltra::format {

// Sum-and-XOR checksum over data read as little-endian 32-bit words; a
// count that is not a multiple of 4 adds the word that ends at the last
// byte. Fewer than 4 bytes give 0.
std::uint32_t block_checksum(const std::uint8_t* data, std::uint32_t count);

}  // namespace zeltra::format

// Little-endian loads and stores of the frame's fixed-width fields.
#pragma once

#include <stdint.h>

namespace zeltra::frame {

// Shifts, not a cast of the pointer, give the same value whatever the host's byte order and the
// alignment of p: the bytes 0x34, 0x12 load as 0x1234.
inline uint16_t load_le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

inline uint32_t load_le32(const uint8_t* p) {
    // Each cast comes before its shift: a byte of 0x80 or more, promoted to int and shifted by 24,
    // would reach the sign bit.
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

inline uint64_t load_le64(const uint8_t* p) {
    return static_cast<uint64_t>(load_le32(p)) | static_cast<uint64_t>(load_le32(p + 4)) << 32;
}

inline void store_le16(uint8_t* p, uint16_t value) {
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
}

inline void store_le32(uint8_t* p, uint32_t value) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}

inline void store_le64(uint8_t* p, uint64_t value) {
    store_le32(p, static_cast<uint32_t>(value));
    store_le32(p + 4, static_cast<uint32_t>(value >> 32));
}

}  // namespace zeltra::frame

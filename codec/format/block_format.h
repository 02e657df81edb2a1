// Layout of a block and the numbers every coder of it shares.
#pragma once

#include <cstdint>
#include <cstring>

#include "codec/zeltra.h"

namespace zeltra::format {

inline constexpr std::uint8_t kMagic0 = 'K';
inline constexpr std::uint8_t kMagic1 = 'W';
inline constexpr std::uint32_t kSizeOffset = 2;
inline constexpr std::uint32_t kChecksumOffset = 6;

// Coder state at the start of every stream.
inline constexpr std::uint32_t kInitialIndexWidth = 8;
inline constexpr std::uint32_t kInitialLastOffset = 1;

// A LiteralBlock carries whole runs of this many raw bytes.
inline constexpr std::uint32_t kLiteralRunLength = 256;

inline std::uint32_t load_le32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}

inline void store_le32(std::uint8_t* p, std::uint32_t value) {
    p[0] = static_cast<std::uint8_t>(value);
    p[1] = static_cast<std::uint8_t>(value >> 8);
    p[2] = static_cast<std::uint8_t>(value >> 16);
    p[3] = static_cast<std::uint8_t>(value >> 24);
}

// The four bytes of value, most significant first: raw bytes as the stream
// carries them.
inline void store_be32(std::uint8_t* p, std::uint32_t value) {
#if defined(__GNUC__) && defined(__BYTE_ORDER__) && defined(__ORDER_LITTLE_ENDIAN__) && \
    __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    value = __builtin_bswap32(value);
    std::memcpy(p, &value, 4);
#elif defined(__GNUC__) && defined(__BYTE_ORDER__) && defined(__ORDER_BIG_ENDIAN__) && \
    __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    std::memcpy(p, &value, 4);
#else
    p[0] = static_cast<std::uint8_t>(value >> 24);
    p[1] = static_cast<std::uint8_t>(value >> 16);
    p[2] = static_cast<std::uint8_t>(value >> 8);
    p[3] = static_cast<std::uint8_t>(value);
#endif
}

inline bool has_magic(const std::uint8_t* block) {
    return block[0] == kMagic0 && block[1] == kMagic1;
}

// Reads the 10 header bytes at block.
inline BlockHeader read_header(const std::uint8_t* block) {
    BlockHeader header{};
    header.magic[0] = block[0];
    header.magic[1] = block[1];
    header.uncompressed_size = load_le32(block + kSizeOffset);
    header.checksum = load_le32(block + kChecksumOffset);
    return header;
}

// Writes the magic and the two fields into the 10 bytes at block.
inline void write_header(std::uint8_t* block, std::uint32_t uncompressed_size,
                         std::uint32_t checksum) {
    block[0] = kMagic0;
    block[1] = kMagic1;
    store_le32(block + kSizeOffset, uncompressed_size);
    store_le32(block + kChecksumOffset, checksum);
}

// Length bias of a Match, by the band its offset falls in: the length code
// plus this is the length. 4 up to 127, then 0, 1 from 639, 2 from 14335, 3
// from 65536; summed without a branch, as the band is hard to predict.
inline std::uint32_t offset_bias(std::uint32_t offset) {
    return (offset <= 127 ? 4u : 0u) + std::uint32_t{offset >= 0x27F} +
           std::uint32_t{offset >= 0x37FF} + std::uint32_t{offset >= 0x10000};
}

// Bits of the interleaved gamma code of value >= 2: two per bit below the
// leading 1; 0 for 0 and 1, without a branch.
inline std::uint32_t gamma_code_bits(std::uint32_t value) {
#if defined(__GNUC__)
    return 2 * (31 - static_cast<std::uint32_t>(__builtin_clz(value | 1)));
#else
    std::uint32_t bits = 0;
    for (; value > 1; value >>= 1) bits += 2;
    return bits;
#endif
}

}  // namespace zeltra::format

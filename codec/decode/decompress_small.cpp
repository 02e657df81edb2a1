// The small decoder, written for the least machine code. Every bit
// goes through read_bit, the one place that loads a stream word; fields go
// through read_bits and read_byte, gamma values through read_gamma. Trusts
// the block: no bound on reads or writes.
//
// On blocks that compress_block never makes it does what decompress_fast
// does (see codec/decode/decode_core.h): a Literal before any
// LiteralWidthChange reads no value bits and stores 0x00, index widths of 0
// and of 32 or more and gamma values of more than 31 data bits keep the low
// 32 bits of what they shift in, offset 0 copies each byte onto itself.
//
// The decoder and its reading routines are compiled for size whatever the
// build's optimisation level (clang's minsize, GCC's optimize("Os")), and
// the routines are kept out of line and unspecialised, so that a release
// build does not inline, clone or vectorise them into a larger decoder.
#include <cstring>

#include "codec/decode/checked_result.h"
#include "codec/format/block_format.h"
#include "codec/zeltra.h"

#if defined(__clang__)
#define ZELTRA_SMALL_CODE __attribute__((minsize))
#define ZELTRA_SMALL_ROUTINE __attribute__((minsize, noinline))
#elif defined(__GNUC__)
#define ZELTRA_SMALL_CODE __attribute__((optimize("Os")))
#define ZELTRA_SMALL_ROUTINE __attribute__((optimize("Os"), noinline, noclone))
#else
#define ZELTRA_SMALL_CODE
#define ZELTRA_SMALL_ROUTINE
#endif

namespace zeltra {

namespace {

// The stream position and the bit buffer, shared by the reading routines.
// The bit buffer holds the unread bits of the current word, left-aligned,
// then a marker bit 1, then zeros.
struct SmallStream {
    const std::uint8_t* position;
    std::uint32_t bits;
};

ZELTRA_SMALL_ROUTINE std::uint32_t read_bit(SmallStream& s) {
    std::uint32_t bits = s.bits;
    std::uint32_t bit = bits >> 31;
    bits <<= 1;
    if (bits == 0) {
        // The bit shifted out was the marker: load the next word.
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        std::memcpy(&bits, s.position, 4);
#else
        bits = format::load_le32(s.position);
#endif
        s.position += 4;
        bit = bits >> 31;
        bits = bits << 1 | 1;
    }
    s.bits = bits;
    return bit;
}

// n bits, most significant first, shifted in below value (32-bit
// arithmetic): n calls of read_bit.
ZELTRA_SMALL_ROUTINE std::uint32_t read_bits_below(SmallStream& s, std::uint32_t n,
                                                   std::uint32_t value) {
    for (; n != 0; --n) value = value * 2 + read_bit(s);
    return value;
}

// A field of n bits, most significant first.
ZELTRA_SMALL_ROUTINE std::uint32_t read_bits(SmallStream& s, std::uint32_t n) {
    return read_bits_below(s, n, 0);
}

std::uint32_t read_byte(SmallStream& s) { return read_bits(s, 8); }

// Interleaved gamma code: a data bit, then a continue bit, per pair.
ZELTRA_SMALL_ROUTINE std::uint32_t read_gamma(SmallStream& s) {
    std::uint32_t value = 1;
    do value = value * 2 + read_bit(s);
    while (read_bit(s) != 0);
    return value;
}

}  // namespace

extern "C" ZELTRA_API ZELTRA_SMALL_CODE std::uint32_t zeltra_decompress_small(
    const std::uint8_t* block, std::uint8_t* output) {
    if (!format::has_magic(block)) return 0;

    SmallStream s{block + kBlockHeaderSize, 0x80000000u};
    std::uint8_t* op = output;
    std::uint32_t literal_width = 0;
    std::uint32_t literal_base = 0;
    std::uint32_t index_width = format::kInitialIndexWidth;
    std::uint32_t last_offset = format::kInitialLastOffset;

    for (;;) {
        std::uint32_t value;
        std::uint32_t offset;
        std::uint32_t length;
        if (read_bit(s) != 0) {
            // Literal.
            value = read_bits(s, literal_width) + literal_base;
        } else if (read_bit(s) != 0) {
            // Match; class value 2 is a RepeatMatch.
            const std::uint32_t class_value = read_gamma(s);
            if (class_value != 2) last_offset = read_bits_below(s, index_width, class_value - 3);
            offset = last_offset;
            length = read_gamma(s);
            if (class_value != 2) {
                // The band bias, by increments from the far band down.
                if (offset >= 0x10000) ++length;
                if (offset >= 0x37FF) ++length;
                if (offset >= 0x27F) ++length;
                if (offset <= 127) length += 4;
            }
            goto copy;
        } else if (read_bit(s) != 0) {
            const std::uint32_t k = read_bits(s, 4);
            if (k >= 2) {
                // NearByte.
                offset = k - 1;
                length = 1;
                goto copy;
            }
            value = 0;  // ZeroByte, if k is 1
            if (k == 0) {
                if (read_bit(s) != 0) {
                    // LiteralBlock.
                    do
                        for (std::uint32_t i = 0; i < format::kLiteralRunLength; ++i)
                            *op++ = static_cast<std::uint8_t>(read_byte(s));
                    while (read_bit(s) != 0);
                } else {
                    // LiteralWidthChange.
                    literal_width = 7 + read_bit(s);
                    literal_base = 0;
                    if (literal_width == 7) literal_base = read_byte(s);
                }
                continue;
            }
        } else {
            const std::uint32_t o = read_bits(s, 7);
            const std::uint32_t m = read_bits(s, 2);
            if (o == 0) {
                if (m == 0) break;  // EndMarker
                index_width = read_bits(s, m + 3);  // IndexWidthChange
                continue;
            }
            // ShortMatch.
            offset = o;
            last_offset = o;
            length = m + 2;
            goto copy;
        }
        *op++ = static_cast<std::uint8_t>(value);
        continue;

    copy:
        for (; length != 0; --length, ++op) *op = op[-static_cast<std::ptrdiff_t>(offset)];
    }

    return decode::checked_result(format::load_le32(block + format::kChecksumOffset),
                                  format::load_le32(block + format::kSizeOffset), output,
                                  static_cast<std::uint32_t>(op - output));
}

}  // namespace zeltra

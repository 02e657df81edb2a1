// The small decoder, written for the least machine code. Every bit goes
// through read_bit; fields go through read_bits, gamma values through
// read_gamma. Trusts the block: no bound on reads or writes.
//
// The stream is read by bit number: bit n of the stream is bit 31 - n % 32
// of little-endian word n / 32, since each word is read from its top bit
// down. One number is all the reading state, and only the words that hold
// the bits read are ever touched.
//
// The routines take the block and the decoder's state, and leave both in
// their argument registers, so the token loop calls them with nothing to set
// up (GCC sees which registers a local routine leaves alone); the coder state
// lives in the same record, so the loop keeps no register of its own for it.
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

// The reading position and the coder state. In this order the start
// values fill two 64-bit words that are small constants (1, then 8).
struct SmallState {
    std::uint32_t last_offset;
    std::uint32_t position;  // number of the next bit to read
    std::uint32_t index_width;
    std::uint8_t literal_width;
    std::uint8_t literal_base;
};

ZELTRA_SMALL_ROUTINE std::uint32_t read_bit(const std::uint8_t* block, SmallState& s) {
    const std::uint32_t at = s.position++;
    // The word's bytes assembled in place, which compilers turn into one
    // load where the target allows it (an out-of-line load_le32 would not
    // be inlined at -Os).
    const std::uint8_t* const p = block + kBlockHeaderSize + std::size_t{at >> 5} * 4;
    const std::uint32_t word = std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 |
                               std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
    return word << (at & 31) >> 31;
}

// n bits, most significant first, shifted in below value (32-bit
// arithmetic): n calls of read_bit.
ZELTRA_SMALL_ROUTINE std::uint32_t read_bits_below(const std::uint8_t* block, SmallState& s,
                                                   std::uint32_t n, std::uint32_t value) {
    for (; n != 0; --n) value = value * 2 + read_bit(block, s);
    return value;
}

// A field of n bits, most significant first; 0 for n = 0.
ZELTRA_SMALL_ROUTINE std::uint32_t read_bits(const std::uint8_t* block, SmallState& s,
                                             std::uint32_t n) {
    return read_bits_below(block, s, n, 0);
}

// Interleaved gamma code: a data bit, then a continue bit, per pair.
ZELTRA_SMALL_ROUTINE std::uint32_t read_gamma(const std::uint8_t* block, SmallState& s) {
    std::uint32_t value = 1;
    do value = value * 2 + read_bit(block, s);
    while (read_bit(block, s) != 0);
    return value;
}

// The token loop, then the checksum test.
ZELTRA_SMALL_ROUTINE std::uint32_t decode_stream(const std::uint8_t* block, SmallState& s,
                                                 std::uint8_t* const output) {
    std::uint8_t* op = output;
    // A byte token (Literal, ZeroByte, NearByte) stores its value, 0 for the
    // last two, and then copies one byte from `offset` back over it: from 0
    // back, onto itself, it stays. Back-references go to the copy alone. The
    // tokens of prefix 00 are decoded after the store and the copy, which
    // keeps the jumps there short.
    for (;;) {
        std::size_t offset = 0;
        std::uint32_t length = 1;
        std::uint8_t value = 0;
        if (read_bit(block, s) != 0) {
            // Literal.
            value =
                static_cast<std::uint8_t>(read_bits(block, s, s.literal_width) + s.literal_base);
        } else if (read_bit(block, s) != 0) {
            // Match; class value 2 is a RepeatMatch.
            const std::uint32_t class_value = read_gamma(block, s);
            std::uint32_t bias = 0;  // by the offset's band
            if (class_value != 2) {
                const std::uint32_t o = s.last_offset =
                    read_bits_below(block, s, s.index_width, class_value - 3);
                if (o <= 127) bias = 4;
                else if (o >= 0x10000) bias = 3;
                else if (o >= 0x37FF) bias = 2;
                else if (o >= 0x27F) bias = 1;
            }
            offset = s.last_offset;
            length = read_gamma(block, s) + bias;
            goto copy;
        } else {
            goto prefix_00;
        }
    store:
        *op = value;
    copy:
        for (; length != 0; --length, ++op) *op = *(op - offset);
        continue;

    prefix_00:
        if (read_bit(block, s) != 0) {
            // 001 and a 4-bit code k.
            const std::uint32_t k = read_bits(block, s, 4);
            offset = k - 1;  // NearByte; 0 for ZeroByte
            if (k != 0) goto store;
            if (read_bit(block, s) != 0) {
                // LiteralBlock: raw bytes, and after every 256th a bit that
                // says whether 256 more follow.
                std::uint32_t count = 0;
                do {
                    *op++ = static_cast<std::uint8_t>(read_bits(block, s, 8));
                } while (++count % format::kLiteralRunLength != 0 || read_bit(block, s) != 0);
            } else {
                // LiteralWidthChange: width 8, or width 7 and an 8-bit base
                // (~width & 8 is 8 for width 7, 0 for width 8).
                s.literal_width = static_cast<std::uint8_t>(7 + read_bit(block, s));
                s.literal_base =
                    static_cast<std::uint8_t>(read_bits(block, s, ~s.literal_width & 8u));
            }
        } else {
            // 000, a 7-bit offset o and a 2-bit code m.
            const std::uint32_t fields = read_bits(block, s, 9);
            offset = fields >> 2;
            if (offset != 0) {
                length = (fields & 3) + 2;
                s.last_offset = static_cast<std::uint32_t>(offset);  // ShortMatch
                goto copy;
            }
            if (fields == 0) break;                           // EndMarker
            s.index_width = read_bits(block, s, fields + 3);  // IndexWidthChange
        }
    }

    return decode::checked_result(format::load_le32(block + format::kChecksumOffset),
                                  format::load_le32(block + format::kSizeOffset), output,
                                  static_cast<std::uint32_t>(op - output));
}

}  // namespace

extern "C" ZELTRA_API ZELTRA_SMALL_CODE std::uint32_t zeltra_decompress_small(
    const std::uint8_t* block, std::uint8_t* output) {
    if ((block[0] | block[1] << 8) != (format::kMagic0 | format::kMagic1 << 8)) return 0;
    SmallState s{};
    s.index_width = format::kInitialIndexWidth;
    s.last_offset = format::kInitialLastOffset;
    return decode_stream(block, s, output);
}

}  // namespace zeltra

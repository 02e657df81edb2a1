// The token loop shared by decompress_fast and decompress_bounded.
//
// One template, two instances: Bounded = false trusts the block, as
// decompress_fast does (no test survives in its machine code); Bounded = true
// adds the checks of decompress_bounded and reads through CheckedWords. The
// prefix tree, the coder state and the copies are written out once.
//
// Reading. At the start of every token at least 12 bits are made available:
// the stream still holds at least that many (the shortest token is 6 bits
// and an EndMarker of 12 must follow it; the EndMarker itself is 12), so no
// word is loaded that the stream does not reach. With 12 bits in the buffer
// a Literal, a ZeroByte, a NearByte, a ShortMatch, an EndMarker and the head
// of every other token are decoded without a further load test.
//
// Blocks that compress_block never makes are decoded here, when Bounded is
// false, exactly as decompress_small decodes them: a Literal before any
// LiteralWidthChange reads no value bits and stores 0x00; an index width of 0
// reads no bits, one of 32 or more keeps the low 32 bits of the offset; gamma
// values keep their low 32 bits; offsets and lengths wrap in 32-bit
// arithmetic; offset 0 copies each byte onto itself. When Bounded is true
// each of these, and every read past the block or write past the limit, is a
// failure.
#pragma once

#include <cstdint>

#include "codec/decode/copy_match.h"
#include "codec/format/bit_reader.h"
#include "codec/format/block_format.h"

namespace zeltra::decode {

// Decodes the stream read by `in` into output, writing below limit (only
// looked at when Bounded). Returns the end of the bytes written, or null
// when Bounded and the block fails.
template <bool Bounded, class Words>
ZELTRA_ALWAYS_INLINE std::uint8_t* decode_tokens(format::BitReader<Words>& in,
                                                 std::uint8_t* const output,
                                                 const std::uint8_t* const limit) {
    std::uint8_t* op = output;
    // Literal bytes are the top 1 + literal_width bits (prefix included)
    // plus literal_adjust: literal_base - 2^literal_width, modulo 256.
    std::uint32_t literal_width = 0;
    std::uint8_t literal_adjust = 0xFF;
    std::uint32_t index_width = format::kInitialIndexWidth;
    std::uint32_t last_offset = format::kInitialLastOffset;
    bool too_wide = false;

    for (;;) {
        in.ensure(12);
        const std::uint64_t head = in.peek();
        if (static_cast<std::int64_t>(head) < 0) {
            // 1: Literal.
            if constexpr (Bounded) {
                if (literal_width == 0 || op == limit) return nullptr;
            }
            *op++ = static_cast<std::uint8_t>(in.take(1 + literal_width) + literal_adjust);
            continue;
        }

        std::uint32_t offset;
        std::uint32_t length;
        if ((head >> 62) != 0) {
            // 01: Match, RepeatMatch when the class value is 2.
            in.skip(2);
            const std::uint32_t class_value = in.read_gamma(too_wide);
            if (class_value == 2) {
                offset = last_offset;
                length = in.read_gamma(too_wide);
            } else {
                offset = in.read_below(class_value - 3, index_width);
                last_offset = offset;
                length = in.read_gamma(too_wide);
                // Band bias: 4 up to 127, then 0, 1 from 639, 2 from 14335,
                // 3 from 65536.
                length += (offset <= 127 ? 4u : 0u) + (offset >= 0x27F) + (offset >= 0x37FF) +
                          (offset >= 0x10000);
            }
            if constexpr (Bounded) {
                if (too_wide) return nullptr;
            }
        } else if ((head >> 61) != 0) {
            // 001 and a 4-bit code k.
            const auto k = static_cast<std::uint32_t>(head >> 57) & 15;
            in.skip(7);
            if (k >= 2) {
                // NearByte from k - 1 back; last_offset stays.
                if constexpr (Bounded) {
                    if (op == limit || k - 1 > static_cast<std::uint32_t>(op - output))
                        return nullptr;
                }
                *op = op[-static_cast<std::ptrdiff_t>(k - 1)];
                ++op;
                continue;
            }
            if (k == 1) {
                // ZeroByte.
                if constexpr (Bounded) {
                    if (op == limit) return nullptr;
                }
                *op++ = 0;
                continue;
            }
            if (in.take(1) != 0) {
                // LiteralBlock: runs of 256 raw bytes while the continue bit is 1.
                do {
                    if constexpr (Bounded) {
                        if (limit - op < static_cast<std::ptrdiff_t>(format::kLiteralRunLength))
                            return nullptr;
                    }
                    for (std::uint32_t i = 0; i < format::kLiteralRunLength / 4; ++i) {
                        const std::uint32_t four = in.read(32);
                        op[0] = static_cast<std::uint8_t>(four >> 24);
                        op[1] = static_cast<std::uint8_t>(four >> 16);
                        op[2] = static_cast<std::uint8_t>(four >> 8);
                        op[3] = static_cast<std::uint8_t>(four);
                        op += 4;
                    }
                } while (in.read(1) != 0);
            } else if (in.take(1) != 0) {
                // LiteralWidthChange to width 8, base 0.
                literal_width = 8;
                literal_adjust = 0;
            } else {
                // LiteralWidthChange to width 7 with an 8-bit base.
                literal_width = 7;
                literal_adjust = static_cast<std::uint8_t>(in.read(8) - 128);
            }
            continue;
        } else {
            // 000, a 7-bit offset o and a 2-bit code m.
            const std::uint32_t fields = in.take(12);
            const std::uint32_t o = (fields >> 2) & 127;
            const std::uint32_t m = fields & 3;
            if (o != 0) {
                // ShortMatch.
                offset = o;
                last_offset = o;
                length = m + 2;
            } else if (m == 0) {
                break;  // EndMarker
            } else {
                // IndexWidthChange: m + 3 bits.
                index_width = in.read(m + 3);
                if constexpr (Bounded) {
                    if (index_width == 0 || index_width >= 32) return nullptr;
                }
                continue;
            }
        }

        // The copy shared by every back-reference.
        if constexpr (Bounded) {
            if (offset > static_cast<std::uint32_t>(op - output) ||
                length > static_cast<std::uint32_t>(limit - op))
                return nullptr;
        }
        copy_match(op, offset, length);
        op += length;
    }

    if constexpr (Bounded) {
        if (in.overrun()) return nullptr;
    }
    return op;
}

}  // namespace zeltra::decode

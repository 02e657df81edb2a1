#include "codec/encode/token_coding.h"

#include <cstring>

#include "codec/format/block_format.h"

namespace zeltra::encode {

namespace {

// Prefix 001 with the 4-bit code k in one 7-bit field.
constexpr std::uint32_t kEscapePrefix = 0b0010000;
// Prefix 001, code 0, then the bit that tells a LiteralBlock (1) from a
// LiteralWidthChange (0).
constexpr std::uint32_t kLiteralWidthChangeEscape = 0b001'0000'0;
constexpr std::uint32_t kLiteralBlockEscape = 0b001'0000'1;
constexpr std::uint32_t kZeroByteCode = 1;
constexpr std::uint32_t kNearestByteReach = 14;
// Prefix 01 and the class value 2.
constexpr std::uint32_t kRepeatMatchPrefix = 0b0100;
constexpr std::uint32_t kShortMatchLongest = 5;
constexpr std::uint32_t kShortMatchFarthest = 127;
// Class values 0 to 2 are taken by other meanings.
constexpr std::uint32_t kMatchClassBase = 3;

// The nearest distance from 1 to farthest (at most kNearestByteReach, and
// less than p) at which the byte before p equals input[p]; 0 when none does.
std::uint32_t nearest_same_byte(const std::uint8_t* input, std::uint32_t p,
                                std::uint32_t farthest) {
    const std::uint8_t byte = input[p];
#if defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    if (p >= 16) {
        // The 16 bytes before p, the nearest in the lowest bits, compared
        // all at once: the lowest byte flagged as equal is the nearest one
        // that is.
        std::uint64_t near, far;
        std::memcpy(&near, input + p - 8, 8);
        std::memcpy(&far, input + p - 16, 8);
        constexpr std::uint64_t ones = 0x0101010101010101u;
        const auto flag_equal = [byte](std::uint64_t bytes) {
            const std::uint64_t difference = __builtin_bswap64(bytes) ^ (ones * byte);
            return (difference - ones) & ~difference & (ones << 7);
        };
        static_assert(kNearestByteReach <= 16, "the bytes compared reach no farther");
        const std::uint64_t near_equal = flag_equal(near);
        const std::uint64_t far_equal = flag_equal(far);
        std::uint32_t distance = 0;
        if (near_equal != 0) {
            distance = 1 + static_cast<std::uint32_t>(__builtin_ctzll(near_equal)) / 8;
        } else if (far_equal != 0) {
            distance = 9 + static_cast<std::uint32_t>(__builtin_ctzll(far_equal)) / 8;
        }
        return distance <= farthest ? distance : 0;
    }
#endif
    for (std::uint32_t distance = 1; distance <= farthest; ++distance) {
        if (input[p - distance] == byte) return distance;
    }
    return 0;
}

bool fits_literal_pair(std::uint8_t byte, const CoderState& state) {
    if (byte < state.literal_base) return false;
    return state.literal_width == 8 || byte - state.literal_base <= 127;
}

}  // namespace

void write_literal_width_change(format::BitWriter& writer, std::uint32_t width,
                                std::uint8_t base) {
    writer.write_bits(kLiteralWidthChangeEscape, 8);
    writer.write_bit(width - 7);
    if (width == 7) writer.write_bits(base, 8);
}

void write_index_width_change(format::BitWriter& writer, std::uint32_t width) {
    // Prefix 000, offset 0 and length code m: an (m + 3)-bit width follows.
    const std::uint32_t m = width < 16 ? 1 : 2;
    writer.write_bits(m, 12);
    writer.write_bits(width, m + 3);
}

void code_single_byte(format::BitWriter& writer, CoderState& state, const std::uint8_t* input,
                      std::uint32_t p, std::uint32_t reach) {
    const std::uint8_t byte = input[p];
    if (byte == 0) {
        writer.write_bits(kEscapePrefix | kZeroByteCode, 7);
        return;
    }
    const std::uint32_t farthest = reach < kNearestByteReach ? reach : kNearestByteReach;
    const std::uint32_t distance = nearest_same_byte(input, p, farthest);
    if (distance != 0) {
        writer.write_bits(kEscapePrefix | (distance + 1), 7);
        return;
    }
    if (!fits_literal_pair(byte, state)) {
        state.literal_width = 8;
        state.literal_base = 0;
        write_literal_width_change(writer, 8, 0);
    }
    const std::uint32_t width = state.literal_width;
    const std::uint32_t value = static_cast<std::uint8_t>(byte - state.literal_base);
    writer.write_bits(1u << width | (value & ((1u << width) - 1)), width + 1);
}

void code_match(format::BitWriter& writer, CoderState& state, std::uint32_t offset,
                std::uint32_t length) {
    // Fields are put together and written at once where they fit 32 bits.
    using format::BitWriter;
    if (offset == state.last_offset) {
        if (length < 1u << 14) {
            const BitWriter::Field code = BitWriter::gamma_field(length);
            writer.write_bits(kRepeatMatchPrefix << code.count | code.bits, 4 + code.count);
            return;
        }
        writer.write_bits(kRepeatMatchPrefix, 4);
        writer.write_gamma(length);
        return;
    }
    state.last_offset = offset;
    if (offset <= kShortMatchFarthest && length <= kShortMatchLongest) {
        writer.write_bits(offset << 2 | (length - 2), 12);
        return;
    }
    const std::uint32_t width = state.index_width;
    const std::uint32_t match_class = (offset >> width) + kMatchClassBase;
    const std::uint32_t low_bits = offset & ((1u << width) - 1);
    // Classes below 2^10 with up to 10 low bits: 2 + 18 + 10 bits.
    if (match_class < 1u << 10 && width <= 10) {
        const BitWriter::Field code = BitWriter::gamma_field(match_class);
        writer.write_bits((0b01u << code.count | code.bits) << width | low_bits,
                          2 + code.count + width);
    } else {
        writer.write_bits(0b01, 2);
        writer.write_gamma(match_class);
        writer.write_bits(low_bits, width);
    }
    writer.write_gamma(length - format::offset_bias(offset));
}

void write_literal_block_escape(format::BitWriter& writer) {
    writer.write_bits(kLiteralBlockEscape, 8);
}

void write_literal_run(format::BitWriter& writer, const std::uint8_t* bytes) {
    for (std::uint32_t i = 0; i < format::kLiteralRunLength; i += 4) {
        writer.write_bits(std::uint32_t{bytes[i]} << 24 | std::uint32_t{bytes[i + 1]} << 16 |
                              std::uint32_t{bytes[i + 2]} << 8 | bytes[i + 3],
                          32);
    }
}

void write_end_marker(format::BitWriter& writer) { writer.write_bits(0, 12); }

}  // namespace zeltra::encode

// Packs fields into the stream's 32-bit little-endian words, first bit in
// the word's top bit. Words are stored only while they fit below the limit
// given at construction; a word that would not fit sets overflowed() and is
// dropped.
#pragma once

#include <cstdint>

#include "codec/format/block_format.h"

namespace zeltra::format {

class BitWriter {
public:
    // Everything needed to rewind the writer to an earlier point.
    struct Mark {
        std::uint8_t* position;
        std::uint64_t pending;
        std::uint32_t pending_count;
    };

    BitWriter(std::uint8_t* begin, const std::uint8_t* limit) : position_(begin), limit_(limit) {}

    // Writes the low count bits of value (count 1 to 32), most significant first.
    void write_bits(std::uint32_t value, std::uint32_t count) {
        pending_ = (pending_ << count) | (value & ((std::uint64_t{1} << count) - 1));
        pending_count_ += count;
        if (pending_count_ >= 32) {
            pending_count_ -= 32;
            store_word(static_cast<std::uint32_t>(pending_ >> pending_count_));
            pending_ &= (std::uint64_t{1} << pending_count_) - 1;
        }
    }

    void write_bit(std::uint32_t bit) { write_bits(bit, 1); }

    // The most bits below the leading 1 that gamma_field() takes.
    static constexpr std::uint32_t kFieldGammaBits = 15;

    // The interleaved gamma code of value >= 2 with at most kFieldGammaBits
    // bits below its leading 1, as one field: its bits and their count.
    struct Field {
        std::uint32_t bits;
        std::uint32_t count;
    };
    static Field gamma_field(std::uint32_t value) {
        const auto below = static_cast<std::uint32_t>(31 - __builtin_clz(value));
        // Each bit below the leading 1 spread to every other place, the
        // continue bits in the places between.
        std::uint32_t spread = value & ((1u << below) - 1);
        spread = (spread | spread << 8) & 0x00FF00FF;
        spread = (spread | spread << 4) & 0x0F0F0F0F;
        spread = (spread | spread << 2) & 0x33333333;
        spread = (spread | spread << 1) & 0x55555555;
        const std::uint32_t count = 2 * below;
        const std::uint32_t more = 0x55555555u & ((1u << count) - 1) & ~1u;
        return {spread << 1 | more, count};
    }

    // Interleaved gamma code of value >= 2: each bit below the leading 1,
    // followed by 1 when another bit follows and 0 after the last.
    void write_gamma(std::uint32_t value) {
        int bit = 31 - __builtin_clz(value);
        if (bit <= static_cast<int>(kFieldGammaBits)) {
            const Field field = gamma_field(value);
            write_bits(field.bits, field.count);
            return;
        }
        while (--bit >= 0) {
            const std::uint32_t data = (value >> bit) & 1;
            write_bits(data << 1 | (bit > 0 ? 1 : 0), 2);
        }
    }

    // Pads the last partly filled word with 0 bits and stores it.
    void finish() {
        if (pending_count_ != 0) write_bits(0, 32 - pending_count_);
    }

    // Where the next whole word goes; bits still pending are not counted.
    std::uint8_t* position() const { return position_; }
    bool overflowed() const { return overflowed_; }

    Mark mark() const { return {position_, pending_, pending_count_}; }
    void restore(const Mark& mark) {
        position_ = mark.position;
        pending_ = mark.pending;
        pending_count_ = mark.pending_count;
    }

private:
    void store_word(std::uint32_t word) {
        if (limit_ - position_ < 4) {
            overflowed_ = true;
            return;
        }
        store_le32(position_, word);
        position_ += 4;
    }

    std::uint8_t* position_;
    const std::uint8_t* limit_;
    std::uint64_t pending_ = 0;
    std::uint32_t pending_count_ = 0;
    bool overflowed_ = false;
};

}  // namespace zeltra::format

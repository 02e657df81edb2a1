// Reads the block's bit stream: 32-bit little-endian words, each taken from
// its top bit down, fields most significant bit first.
//
// The reader works on whole words: a 64-bit buffer holds the unread bits,
// left-aligned, and fields of up to 32 bits come out of it with one shift.
// A word is loaded only when the caller asks for more bits than the buffer
// holds (ensure), never ahead of need, so a reader whose caller asks only
// for bits the stream will consume never loads a word past the one that
// holds the EndMarker's last bit.
//
// Where the words come from is a policy:
// - UncheckedWords trusts the block and loads wherever it is told.
// - CheckedWords loads only words that lie wholly inside [begin, end); past
//   the end it hands out zero words and records the overrun, which the
//   caller turns into a failure. Zero bits always lead a decoder to an
//   EndMarker (or a failure) within a few tokens, so the caller need not
//   test after every load.
#pragma once

#include <cstdint>

#include "codec/format/block_format.h"

#if defined(__GNUC__)
#define ZELTRA_ALWAYS_INLINE [[gnu::always_inline]] inline
#define ZELTRA_NOINLINE [[gnu::noinline]]
#else
#define ZELTRA_ALWAYS_INLINE inline
#define ZELTRA_NOINLINE
#endif

namespace zeltra::format {

class UncheckedWords {
public:
    explicit UncheckedWords(const std::uint8_t* position) : position_(position) {}

    ZELTRA_ALWAYS_INLINE std::uint32_t next() {
        const std::uint32_t word = load_le32(position_);
        position_ += 4;
        return word;
    }
    static constexpr bool overrun() { return false; }
    const std::uint8_t* position() const { return position_; }

private:
    const std::uint8_t* position_;
};

class CheckedWords {
public:
    CheckedWords(const std::uint8_t* position, const std::uint8_t* end)
        : position_(position), end_(end) {}

    ZELTRA_ALWAYS_INLINE std::uint32_t next() {
        if (end_ - position_ >= 4) {
            const std::uint32_t word = load_le32(position_);
            position_ += 4;
            return word;
        }
        overrun_ = true;
        return 0;
    }
    bool overrun() const { return overrun_; }
    const std::uint8_t* position() const { return position_; }

private:
    const std::uint8_t* position_;
    const std::uint8_t* end_;
    bool overrun_ = false;
};

template <class Words>
class BitReader {
public:
    explicit BitReader(Words words) : words_(words) {}

    // Makes at least n bits (n <= 32) available, loading one word when fewer
    // are. Ask only for bits the stream is certain to consume.
    ZELTRA_ALWAYS_INLINE void ensure(std::uint32_t n) {
        if (count_ < n) refill();
    }

    // The unread bits, left-aligned; the bits past available() are 0.
    std::uint64_t peek() const { return bits_; }
    std::uint32_t available() const { return count_; }

    // Drops n (< 64, at most available()) bits.
    ZELTRA_ALWAYS_INLINE void skip(std::uint32_t n) {
        bits_ <<= n;
        count_ -= n;
    }

    // Takes a field of n bits, 1 <= n <= min(32, available()).
    ZELTRA_ALWAYS_INLINE std::uint32_t take(std::uint32_t n) {
        const auto value = static_cast<std::uint32_t>(bits_ >> (64 - n));
        skip(n);
        return value;
    }

    // ensure and take: a field of n bits, 1 <= n <= 32.
    ZELTRA_ALWAYS_INLINE std::uint32_t read(std::uint32_t n) {
        ensure(n);
        return take(n);
    }

    // A field of n bits, 0 <= n <= 63, appended below high: the low 32 bits
    // of high * 2^n + field, as a decoder that shifts in one bit at a time
    // would compute them in 32-bit arithmetic.
    ZELTRA_ALWAYS_INLINE std::uint32_t read_below(std::uint32_t high, std::uint32_t n) {
        if (n - 1 < 32) return static_cast<std::uint32_t>(std::uint64_t{high} << n | read(n));
        return read_below_in_steps(high, n);
    }

    // The interleaved gamma code, accumulated in 32 bits (so a value
    // with more than 31 data bits keeps its low 32 bits). Sets too_wide when
    // the value has more than 31 data bits; never clears it.
    //
    // Up to 16 pairs at a time: the first pair whose continue bit is 0 is
    // found with one count of leading zeros, and the data bits are gathered
    // from every other position with a few shifts and masks. The bits past
    // available() are 0, so they look like continue bits of 0: a stop found
    // there only means that the code goes on past the buffered bits.
    ZELTRA_ALWAYS_INLINE std::uint32_t read_gamma(bool& too_wide) {
        ensure(2);
        const auto top = static_cast<std::uint32_t>(bits_ >> 32);
        const std::uint32_t stops = ~top & 0x55555555u;
        if (stops != 0) {
            const std::uint32_t taken =
                (static_cast<std::uint32_t>(__builtin_clz(stops)) + 1) >> 1;
            if (2 * taken <= count_) {
                skip(2 * taken);
                return std::uint32_t{1} << taken | gather_data_bits(top) >> (16 - taken);
            }
        }
        return read_long_gamma(too_wide);
    }

    bool overrun() const { return words_.overrun(); }
    // Where the next word would be loaded from.
    const std::uint8_t* position() const { return words_.position(); }

private:
    // The data bits of the first 16 pairs of top, in the low 16 bits, the
    // first pair's highest.
    ZELTRA_ALWAYS_INLINE static std::uint32_t gather_data_bits(std::uint32_t top) {
        std::uint32_t data = (top >> 1) & 0x55555555u;
        data = (data | data >> 1) & 0x33333333u;
        data = (data | data >> 2) & 0x0F0F0F0Fu;
        data = (data | data >> 4) & 0x00FF00FFu;
        return (data | data >> 8) & 0x0000FFFFu;
    }

    // read_below for widths of 0 and of 33 or more, 16 bits at a time.
    ZELTRA_NOINLINE std::uint32_t read_below_in_steps(std::uint32_t high, std::uint32_t n) {
        std::uint64_t value = high;
        while (n != 0) {
            const std::uint32_t step = n < 16 ? n : 16;
            value = value << step | read(step);
            n -= step;
        }
        return static_cast<std::uint32_t>(value);
    }

    // A gamma code that goes on past the buffered bits: as many whole pairs
    // as the buffer holds (at most 16) per step.
    ZELTRA_NOINLINE std::uint32_t read_long_gamma(bool& too_wide) {
        std::uint32_t value = 1;
        std::uint32_t pairs = 0;
        for (;;) {
            ensure(2);
            const std::uint32_t whole_pairs = count_ >= 32 ? 16 : count_ >> 1;
            const auto top = static_cast<std::uint32_t>(bits_ >> 32);
            const std::uint32_t stops =
                ~top & 0x55555555u & (~std::uint32_t{0} << (32 - 2 * whole_pairs));
            const std::uint32_t taken =
                stops != 0 ? (static_cast<std::uint32_t>(__builtin_clz(stops)) + 1) >> 1
                           : whole_pairs;
            value = value << taken | gather_data_bits(top) >> (16 - taken);
            pairs += taken;
            skip(2 * taken);
            if (stops != 0) break;
        }
        too_wide |= pairs > 31;
        return value;
    }

    ZELTRA_ALWAYS_INLINE void refill() {
        bits_ |= std::uint64_t{words_.next()} << (32 - count_);
        count_ += 32;
    }

    Words words_;
    std::uint64_t bits_ = 0;
    std::uint32_t count_ = 0;
};

}  // namespace zeltra::format

// Reads the block's bit stream: 32-bit little-endian words, each taken from
// its top bit down, fields most significant bit first.
//
// The reader works on whole words: a 64-bit buffer holds the unread bits,
// left-aligned, and fields of up to 32 bits come out of it with one shift.
// A word is loaded only when the caller asks for more bits than the buffer
// holds (ensure), never ahead of need, so a reader whose caller asks only
// for bits the stream will consume never loads a word past the one that
// holds the EndMarker's last bit. The one exception is a reader that knows
// where the block ends (BlockWords): it loads ahead inside the block.
//
// Where the words come from is a policy:
// - UncheckedWords trusts the block and loads wherever it is told.
// - CheckedWords and BlockWords load only words that lie wholly inside
//   [begin, end); past the end they hand out zero words and record the
//   overrun, which the caller turns into a failure. Zero bits always lead a
//   decoder to an EndMarker (or a failure) within a few tokens, so the
//   caller need not test after every load.
//
// Every member is inline and none takes the reader's address out of line,
// so a decoder's reader lives in registers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "codec/format/block_format.h"

#if defined(__GNUC__)
#define ZELTRA_ALWAYS_INLINE [[gnu::always_inline]] inline
#define ZELTRA_NOINLINE [[gnu::noinline]]
#define ZELTRA_LIKELY(x) __builtin_expect(!!(x), 1)
#define ZELTRA_UNLIKELY(x) __builtin_expect(!!(x), 0)
#else
#define ZELTRA_LIKELY(x) (x)
#define ZELTRA_ALWAYS_INLINE inline
#define ZELTRA_NOINLINE
#define ZELTRA_UNLIKELY(x) (x)
#endif

namespace zeltra::format {

// One stream word: an unaligned load through memcpy, in the machine's byte
// order, turned into the value of the four little-endian bytes.
ZELTRA_ALWAYS_INLINE std::uint32_t load_word(const std::uint8_t* p) {
#if defined(__BYTE_ORDER__) && defined(__ORDER_LITTLE_ENDIAN__) && \
    __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    std::uint32_t word;
    std::memcpy(&word, p, 4);
    return word;
#elif defined(__BYTE_ORDER__) && defined(__ORDER_BIG_ENDIAN__) && \
    __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__ && defined(__GNUC__)
    std::uint32_t word;
    std::memcpy(&word, p, 4);
    return __builtin_bswap32(word);
#else
    return load_le32(p);
#endif
}

// The 64 stream bits of the two words at p, the first word's highest first.
ZELTRA_ALWAYS_INLINE std::uint64_t load_pair(const std::uint8_t* p) {
    return std::uint64_t{load_word(p)} << 32 | load_word(p + 4);
}

class UncheckedWords {
public:
    static constexpr bool kReadsAhead = false;

    explicit UncheckedWords(const std::uint8_t* position) : position_(position) {}

    ZELTRA_ALWAYS_INLINE std::uint32_t next() {
        const std::uint32_t word = load_word(position_);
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
    static constexpr bool kReadsAhead = false;

    CheckedWords(const std::uint8_t* position, const std::uint8_t* end)
        : position_(position), left_(end - position) {}

    ZELTRA_ALWAYS_INLINE std::uint32_t next() {
        std::uint32_t word = 0;
        if (left_ >= 4) {
            word = load_word(position_);
            position_ += 4;
        }
        left_ -= 4;
        return word;
    }
    bool overrun() const { return left_ < 0; }
    const std::uint8_t* position() const { return position_; }

protected:
    const std::uint8_t* position_;
    // Bytes from position_ to the end, less 4 for every word handed out
    // past it: negative once one has been.
    std::ptrdiff_t left_;
};

// CheckedWords for a decoder that is told where the block ends, and so may
// load any word of it before the stream needs it: the bounded decoder. (The
// in-place margin walks the stream with CheckedWords itself, which loads
// words just when decompress_fast does.)
class BlockWords : public CheckedWords {
public:
    static constexpr bool kReadsAhead = true;
    using CheckedWords::CheckedWords;

    // Whether the next two words lie inside the block, those two words, and
    // a move past whole words.
    ZELTRA_ALWAYS_INLINE bool pair_ready() const { return left_ >= 8; }
    ZELTRA_ALWAYS_INLINE std::uint64_t pair() const { return load_pair(position_); }
    ZELTRA_ALWAYS_INLINE void advance(std::uint32_t bytes) {
        position_ += bytes;
        left_ -= bytes;
    }
};

// The interleaved gamma code, 8 bits (4 pairs) at a time. Entry for the
// next 8 bits: when one of their pairs has a continue bit 0, kGammaStop is
// set, bits 0-7 hold the value of a code that starts there (a 1, then the
// data bits), bits 8-15 the data bits alone and bits 16-23 the number of
// bits the code takes; otherwise bits 8-15 hold the 4 data bits and the
// code goes on past these 8 bits.
inline constexpr std::uint32_t kGammaStop = 1u << 24;

struct GammaTable {
    std::uint32_t entry[256];
};

// The start of a gamma code in the top 2 * max_pairs bits of bits: the
// data bits of its pairs up to the first with a continue bit of 0 (stop),
// or of all max_pairs pairs when none has one.
struct GammaStart {
    std::uint32_t data;
    std::uint32_t pairs;
    bool stop;
};

constexpr GammaStart read_gamma_start(std::uint32_t bits, std::uint32_t max_pairs) {
    GammaStart start{0, 0, false};
    while (start.pairs < max_pairs && !start.stop) {
        const std::uint32_t pair = bits >> (2 * (max_pairs - start.pairs) - 2) & 3;
        start.data = start.data << 1 | pair >> 1;
        ++start.pairs;
        start.stop = (pair & 1) == 0;
    }
    return start;
}

constexpr GammaTable make_gamma_table() {
    GammaTable table{};
    for (std::uint32_t bits = 0; bits < 256; ++bits) {
        const GammaStart start = read_gamma_start(bits, 4);
        table.entry[bits] = start.stop ? kGammaStop | (2 * start.pairs) << 16 | start.data << 8 |
                                             (1u << start.pairs | start.data)
                                       : start.data << 8;
    }
    return table;
}

// Gamma codes of up to 6 pairs, by the next 12 bits: the bits the code
// takes in bits 0-7 (so that an entry can serve as a shift count as it
// stands) and the value (up to 127) in bits 8-14, or kNoShortGamma when
// none of the 6 pairs has a continue bit of 0: a bit count of 64, which no
// buffer holds, so that a caller that adds up the bits a token takes and
// compares them with the available ones rejects it with the same test, and
// which a shift count masked to 6 bits turns into 0.
inline constexpr std::uint32_t kNoShortGamma = 64;

struct ShortGammaTable {
    std::uint16_t entry[4096];
};

constexpr ShortGammaTable make_short_gamma_table() {
    ShortGammaTable table{};
    for (std::uint32_t bits = 0; bits < 4096; ++bits) {
        const GammaStart start = read_gamma_start(bits, 6);
        table.entry[bits] = static_cast<std::uint16_t>(
            start.stop ? (1u << start.pairs | start.data) << 8 | 2 * start.pairs : kNoShortGamma);
    }
    return table;
}

#if defined(ZELTRA_GAMMA_TABLES_AT_START)
// For a target where every byte of the binary counts (the WebAssembly
// module), the two tables (9 KiB) are not in the binary: its startup calls
// fill_gamma_tables() once, before any block is decoded.
inline GammaTable kGammaTable;
inline ShortGammaTable kShortGammaTable;

inline void fill_gamma_tables() {
    kGammaTable = make_gamma_table();
    kShortGammaTable = make_short_gamma_table();
}
#else
inline constexpr GammaTable kGammaTable = make_gamma_table();
inline constexpr ShortGammaTable kShortGammaTable = make_short_gamma_table();
#endif

template <class Words>
class BitReader {
public:
    explicit BitReader(Words words) : words_(words) {}

    // Makes at least n bits (n <= 32) available, loading one word when fewer
    // are. Ask only for bits the stream is certain to hold.
    ZELTRA_ALWAYS_INLINE void ensure(std::uint32_t n) {
        if (count_ < n) refill();
    }

    // Makes the 12 bits of a token's head available. A reader whose words
    // may be loaded early instead tops the buffer up to 32 bits or more
    // without a branch while two whole words remain: which tokens need a
    // load is hard to predict, so testing for it costs more than loading.
    ZELTRA_ALWAYS_INLINE void ensure_token_head() {
        if constexpr (Words::kReadsAhead) {
            if (ZELTRA_LIKELY(words_.pair_ready())) {
                // The bits merged in below the count ones may already be
                // there, from the last merge: they are the same bits.
                bits_ |= words_.pair() >> count_;
                const std::uint32_t step = (63 - count_) & ~31u;
                words_.advance(step >> 3);
                count_ += step;
                return;
            }
        }
        ensure(12);
    }

    // The unread bits, left-aligned; the bits past available() are 0, or
    // the stream's next bits after ensure_token_head.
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
        std::uint64_t value = high;
        while (n != 0) {
            const std::uint32_t step = n < 16 ? n : 16;
            value = value << step | read(step);
            n -= step;
        }
        return static_cast<std::uint32_t>(value);
    }

    // The interleaved gamma code, accumulated in 32 bits (so a value with
    // more than 31 data bits keeps its low 32 bits). Sets too_wide when the
    // value has more than 31 data bits; never clears it. Looks 8 bits ahead:
    // the caller must know that the stream holds 8 more bits (every gamma
    // code of a block is followed by an EndMarker's 12 at least).
    ZELTRA_ALWAYS_INLINE std::uint32_t read_gamma(bool& too_wide) {
        ensure(8);
        return take_gamma(too_wide);
    }

    // read_gamma when at least 8 bits are known to be available.
    ZELTRA_ALWAYS_INLINE std::uint32_t take_gamma(bool& too_wide) {
        const std::uint32_t entry = kGammaTable.entry[bits_ >> 56];
        if (ZELTRA_LIKELY(entry & kGammaStop)) {
            skip(entry >> 16 & 0xFF);
            return entry & 0xFF;
        }
        return read_long_gamma(entry, too_wide);
    }

    // take_gamma when at least 12 bits are known to be available: codes of
    // up to 6 pairs (all but the longest lengths) from one table read.
    ZELTRA_ALWAYS_INLINE std::uint32_t take_gamma12(bool& too_wide) {
        const std::uint32_t entry = kShortGammaTable.entry[bits_ >> 52];
        if (ZELTRA_LIKELY(entry != kNoShortGamma)) {
            skip(entry & 0xFF);
            return entry >> 8;
        }
        return take_gamma(too_wide);
    }

    // A whole Match with a class value of 3 or more at the start of the
    // buffer (prefix 01, class value, index_width bits, length code, with
    // 1 <= index_width <= 24) when both gamma codes have up to 6 pairs and
    // the Match lies within the available bits; returns false, taking
    // nothing, otherwise. From the buffer to the buffer after the Match
    // there are two table reads and two shifts, and nothing else: the
    // entries are shift counts as they stand, and the bits past the
    // index_width bits come out of a copy of the buffer shifted ahead.
    ZELTRA_ALWAYS_INLINE bool take_short_match(std::uint32_t index_width,
                                               std::uint32_t& class_value, std::uint32_t& low,
                                               std::uint32_t& length_code) {
        const std::uint32_t class_entry = kShortGammaTable.entry[bits_ >> 50 & 0xFFF];
        const std::uint64_t rest = bits_ << (2 + index_width) << (class_entry & 63);
        const std::uint32_t length_entry = kShortGammaTable.entry[rest >> 52];
        const std::uint32_t head = 2 + (class_entry & 0xFF);
        const std::uint32_t taken = head + index_width + (length_entry & 0xFF);
        if (taken > count_) return false;
        class_value = class_entry >> 8;
        low = static_cast<std::uint32_t>(bits_ << head >> (64 - index_width));
        length_code = length_entry >> 8;
        bits_ = rest << (length_entry & 0xFF);
        count_ -= taken;
        return true;
    }

    // The head of a Match at the start of the buffer: its prefix 01, its
    // class value's gamma code of up to 16 pairs and index_width (1 to 31)
    // raw bits, when they and the 12 bits after them are available (loading
    // one word if that makes them so); returns false, taking nothing,
    // otherwise. A class value of up to 6 pairs comes from one table read.
    // For a longer one the first pair whose continue bit is 0 is found with
    // one count of leading zeros, so the bits after the head are ready a few
    // steps after the buffer is, and the data bits are gathered from every
    // other position with shifts and masks, off that path.
    ZELTRA_ALWAYS_INLINE bool take_match_head(std::uint32_t index_width,
                                              std::uint32_t& class_value, std::uint32_t& low) {
        const std::uint32_t entry = kShortGammaTable.entry[bits_ >> 50 & 0xFFF];
        std::uint32_t head = 2 + (entry & 0xFF);
        if (head + index_width + 12 <= count_) {
            class_value = entry >> 8;
        } else {
            head = match_head_bits();
            if (head + index_width + 12 > count_) {
                // The head goes on past the available bits, or the bits
                // after it do: either way the stream holds them, so one more
                // word may be loaded when there is room for it.
                if (count_ > 32) return false;
                refill();
                head = match_head_bits();
                if (head + index_width + 12 > count_) return false;
            }
            if (head > 34) return false;
            const std::uint32_t pairs = (head - 2) >> 1;
            class_value =
                std::uint32_t{1} << pairs |
                gather_data_bits(static_cast<std::uint32_t>(bits_ >> 30)) >> (16 - pairs);
        }
        low = static_cast<std::uint32_t>(bits_ << head >> (64 - index_width));
        skip(head + index_width);
        return true;
    }

    bool overrun() const { return words_.overrun(); }
    // Where the next word would be loaded from.
    const std::uint8_t* position() const { return words_.position(); }

private:
    // The bits of a Match head whose class value's first continue bit of 0
    // is the first among the bits buffered (continue bits at 60, 58, ...,
    // 0; a stop at bit 60 - 2k ends a head of 2k + 4 bits). The | 1 keeps
    // the count of leading zeros defined and makes a head of 64 bits, which
    // is never available together with index_width bits.
    ZELTRA_ALWAYS_INLINE std::uint32_t match_head_bits() const {
        const std::uint64_t stops = (~bits_ & 0x1555555555555555u) | 1;
        return static_cast<std::uint32_t>(__builtin_clzll(stops)) + 1;
    }

    // The data bits of the first 16 pairs of top, in the low 16 bits, the
    // first pair's highest.
    ZELTRA_ALWAYS_INLINE static std::uint32_t gather_data_bits(std::uint32_t top) {
        std::uint32_t data = (top >> 1) & 0x55555555u;
        data = (data | data >> 1) & 0x33333333u;
        data = (data | data >> 2) & 0x0F0F0F0Fu;
        data = (data | data >> 4) & 0x00FF00FFu;
        return (data | data >> 8) & 0x0000FFFFu;
    }

    // A gamma code longer than 4 pairs: 4 data bits per step while the
    // pairs go on. entry is the table's entry for the first 8 bits.
    ZELTRA_ALWAYS_INLINE std::uint32_t read_long_gamma(std::uint32_t entry, bool& too_wide) {
        std::uint32_t value = 1;
        std::uint32_t pairs = 0;
        while (!(entry & kGammaStop)) {
            value = value << 4 | entry >> 8;
            pairs += 4;
            skip(8);
            ensure(8);
            entry = kGammaTable.entry[bits_ >> 56];
        }
        const std::uint32_t taken = entry >> 17 & 0x7F;
        value = value << taken | (entry >> 8 & 0xFF);
        skip(2 * taken);
        too_wide |= pairs + taken > 31;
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

// The token loop shared by decompress_fast, decompress_bounded and
// decompress_inplace_margin.
//
// One template: Checked = false trusts the block, as decompress_fast does (no
// test survives in its machine code); Checked = true adds the checks of
// decompress_bounded and reads through CheckedWords or BlockWords (which
// loads ahead). A StoreHook sees every store before it is made (its begin
// and end in the output and the reader, so where the stream has been read
// to); with kStores false the loop only reports them and writes nothing,
// which is how the in-place margin is measured on exactly the stores and
// loads that decompress_fast makes. The prefix tree, the coder state and
// the copies are written out once.
//
// Reading. A word is loaded only when the stream is known to reach it. At
// the start of every token at least 12 bits are made available: the stream
// still holds at least that many (an EndMarker of 12 bits ends it). With 12
// bits in the buffer a Literal, a ZeroByte, a NearByte, a ShortMatch, an
// EndMarker and the head of every other token are decoded without a further
// load test. Every gamma code is followed by at least the 12 bits of an
// EndMarker, so the reader may look 8 bits ahead in it.
//
// Writing. A copy far from the end of the output (the output holds exactly
// `size` bytes: uncompressed_size, or less for the bounded decoder) moves
// whole 16-byte chunks, the last of which stores up to 15 bytes past the
// copy's end with the values they already hold; near the end, and for
// sources less than 32 bytes back, every copy stores its own bytes only.
// Either way no byte outside the copy changes, so the output is the same as
// the byte-at-a-time copy's, also where no later token overwrites it.
//
// Blocks that compress_block never makes are decoded here, when Checked is
// false, exactly as decompress_small decodes them: a Literal before any
// LiteralWidthChange reads no value bits and stores 0x00; an index width of 0
// reads no bits, one of 32 or more keeps the low 32 bits of the offset; gamma
// values keep their low 32 bits; offsets and lengths wrap in 32-bit
// arithmetic; offset 0 copies each byte onto itself. When Checked is true
// each of these, and every read past the block or write past the output, is a
// failure; every copy then reads only bytes this call has written (or those
// of the dictionary it was given), so what the output held before never
// shows in the result. A gamma value too wide
// fails the block when the loop ends rather than at its Match: the wrapped
// value it gives goes through the same checks as any other, so decoding on
// stays inside the buffers, and no Match pays for the test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "codec/decode/copy_match.h"
#include "codec/format/bit_reader.h"
#include "codec/format/block_format.h"

namespace zeltra::decode {

// The hook of the decoders proper: stores, and looks at nothing.
struct PlainStores {
    static constexpr bool kStores = true;
    template <class Reader>
    void before_store(std::size_t, std::size_t, const Reader&) {}
};

// The hook of a pass that only follows the tokens: no store, no look.
struct NoStores {
    static constexpr bool kStores = false;
    template <class Reader>
    void before_store(std::size_t, std::size_t, const Reader&) {}
};

// decode_tokens' result when Checked and the block fails.
inline constexpr std::size_t kDecodeFailed = ~std::size_t{0};

// A dictionary that stands, as far as the stream can tell, just before the
// output: the size bytes that end at end (null when nothing is stored).
// Only a Checked loop reads through it; the unchecked one finds the
// dictionary in memory before its output, where the caller put it.
struct Dictionary {
    const std::uint8_t* end = nullptr;
    std::size_t size = 0;
};

// A copy at output position at that reaches back into the dictionary
// (offset > at): the dictionary's bytes up to its end, then, for the rest of
// length, the output from its first byte on. Out of line: rare beside the
// copies within the output.
ZELTRA_NOINLINE inline void copy_from_dictionary(std::uint8_t* output, std::size_t at,
                                                 std::uint32_t offset, std::uint32_t length,
                                                 const Dictionary& dictionary) {
    const std::size_t back = offset - at;
    const std::size_t from_dictionary = length < back ? length : back;
    std::memcpy(output + at, dictionary.end - back, from_dictionary);
    if (length > from_dictionary) {
        copy_match(output + offset, offset, static_cast<std::uint32_t>(length - from_dictionary));
    }
}

// Decodes the stream read by `in` into output, which holds `size` bytes
// (uncompressed_size, or less for the bounded decoder); when Checked, never
// writes at or past size, and reads before the output only the dictionary's
// bytes.
// Returns the number of bytes written, or kDecodeFailed when Checked and the
// block fails.
template <bool Checked, class Words, class StoreHook>
ZELTRA_ALWAYS_INLINE std::size_t decode_tokens(format::BitReader<Words>& in,
                                               std::uint8_t* const output, const std::size_t size,
                                               StoreHook& hook,
                                               const Dictionary& dictionary = Dictionary{}) {
    std::size_t at = 0;
    // A Literal takes literal_bits bits, 1 + literal_width (the prefix
    // included); its byte is their value plus literal_adjust, literal_base -
    // 2^literal_width modulo 256.
    std::uint32_t literal_bits = 1;
    // Checked: a Literal is stored only below this, 0 until the first
    // LiteralWidthChange (a Literal before it fails), then size.
    [[maybe_unused]] std::size_t literal_limit = 0;
    std::uint8_t literal_adjust = 0xFF;
    std::uint32_t index_width = format::kInitialIndexWidth;
    std::uint32_t last_offset = format::kInitialLastOffset;
    // Checked: a gamma value had more than 31 data bits.
    bool too_wide = false;
    // Bits a Match with a class value of 3 or more is sure to find in the
    // stream from its start.
    std::uint32_t match_bits = 18 + format::kInitialIndexWidth;

    const auto store_byte = [&](std::uint8_t value) {
        hook.before_store(at, at + 1, in);
        if constexpr (StoreHook::kStores) output[at] = value;
        ++at;
    };

    for (;;) {
        in.ensure_token_head();
        const std::uint64_t head = in.peek();
        if (static_cast<std::int64_t>(head) < 0) {
            // 1: Literal.
            if constexpr (Checked) {
                if (at >= literal_limit) return kDecodeFailed;
            }
            store_byte(static_cast<std::uint8_t>(in.take(literal_bits) + literal_adjust));
            continue;
        }

        std::uint32_t offset;
        std::uint32_t length;
        if ((head >> 62) != 0) {
            // 01: Match, RepeatMatch when the class value is 2 (bits 00).
            if ((head >> 60) == 0b0100) {
                in.skip(4);
                offset = last_offset;
                length = in.read_gamma(too_wide);
            } else {
                // A Match with a class value of 3 or more holds at least 6
                // bits beside its index_width bits, and an EndMarker
                // follows: match_bits of them are there to load, enough for
                // most class values. The index_width bits and the 12 bits
                // that the length code's read looks at come after the
                // class value and before the EndMarker.
                in.ensure(match_bits);
                std::uint32_t class_value;
                std::uint32_t low;
                std::uint32_t length_code;
                if (index_width - 1 < 24 &&
                    in.take_short_match(index_width, class_value, low, length_code)) {
                    offset = static_cast<std::uint32_t>(std::uint64_t{class_value - 3}
                                                            << index_width |
                                                        low);
                    length = length_code;
                } else if (index_width - 1 < 24 &&
                           in.take_match_head(index_width, class_value, low)) {
                    offset = static_cast<std::uint32_t>(std::uint64_t{class_value - 3}
                                                            << index_width |
                                                        low);
                    length = in.take_gamma12(too_wide);
                } else {
                    in.skip(2);
                    class_value = in.read_gamma(too_wide);
                    offset = in.read_below(class_value - 3, index_width);
                    length = in.read_gamma(too_wide);
                }
                last_offset = offset;
                length += format::offset_bias(offset);
            }
        } else if ((head >> 61) != 0) {
            // 001 and a 4-bit code k.
            const auto k = static_cast<std::uint32_t>(head >> 57) & 15;
            in.skip(7);
            if (k >= 2) {
                // NearByte from k - 1 back; last_offset stays.
                if constexpr (Checked) {
                    if (at == size) return kDecodeFailed;
                    if (k - 1 > at) {
                        if (k - 1 - at > dictionary.size) return kDecodeFailed;
                        hook.before_store(at, at + 1, in);
                        if constexpr (StoreHook::kStores) {
                            output[at] = *(dictionary.end - (k - 1 - at));
                        }
                        ++at;
                        continue;
                    }
                }
                hook.before_store(at, at + 1, in);
                // From before output only where the caller put a dictionary.
                if constexpr (StoreHook::kStores) output[at] = *(output + at - (k - 1));
                ++at;
                continue;
            }
            if (k == 1) {
                // ZeroByte.
                if constexpr (Checked) {
                    if (at == size) return kDecodeFailed;
                }
                store_byte(0);
                continue;
            }
            if (in.take(1) != 0) {
                // LiteralBlock: runs of 256 raw bytes while the continue bit is 1.
                do {
                    if constexpr (Checked) {
                        if (size - at < format::kLiteralRunLength) return kDecodeFailed;
                    }
                    for (std::uint32_t i = 0; i < format::kLiteralRunLength / 4; ++i) {
                        const std::uint32_t four = in.read(32);
                        hook.before_store(at, at + 4, in);
                        if constexpr (StoreHook::kStores) format::store_be32(output + at, four);
                        at += 4;
                    }
                } while (in.read(1) != 0);
                continue;
            }
            literal_limit = size;
            if (in.read(1) != 0) {
                // LiteralWidthChange to width 8, base 0.
                literal_bits = 9;
                literal_adjust = 0;
            } else {
                // LiteralWidthChange to width 7 with an 8-bit base.
                literal_bits = 8;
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
                if constexpr (Checked) {
                    if (index_width == 0 || index_width >= 32) return kDecodeFailed;
                }
                match_bits = index_width < 14 ? 18 + index_width : 32;
                continue;
            }
        }

        // The copy shared by every back-reference.
        if constexpr (Checked) {
            // Offset 0 would copy a byte that was never written.
            if (offset == 0 || length > size - at) return kDecodeFailed;
            if (offset > at) {
                if (offset - at > dictionary.size) return kDecodeFailed;
                hook.before_store(at, at + length, in);
                if constexpr (StoreHook::kStores) {
                    copy_from_dictionary(output, at, offset, length, dictionary);
                }
                at += length;
                continue;
            }
        }
        if (wide_copy_fits(at, size, offset, length)) {
            hook.before_store(at, at + wide_copy_size(length), in);
            if constexpr (StoreHook::kStores) copy_wide(output + at, offset, length);
        } else {
            hook.before_store(at, at + length, in);
            if constexpr (StoreHook::kStores) copy_match(output + at, offset, length);
        }
        at += length;
    }

    if constexpr (Checked) {
        if (in.overrun() || too_wide) return kDecodeFailed;
    }
    return at;
}

}  // namespace zeltra::decode

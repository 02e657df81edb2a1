// The back-reference copies of the fast and the bounded decoder.
//
// Byte-exact with the format's definition (length bytes, one at a time,
// forward, from offset bytes back, so that an offset below the length
// repeats a pattern), but moving 8 or 16 bytes at a time wherever that gives
// the same bytes. copy_match stores only into [destination, destination +
// length): the caller's buffer may end right there. copy_wide, for copies
// far from the end of the output, stores whole 16-byte chunks and so may
// write up to 15 bytes past the copy; the tokens after it overwrite them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "codec/format/bit_reader.h"  // ZELTRA_ALWAYS_INLINE, ZELTRA_NOINLINE

namespace zeltra::decode {

namespace copy_detail {

inline std::uint64_t load8(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}
inline void store8(std::uint8_t* p, std::uint64_t v) { std::memcpy(p, &v, 8); }
inline std::uint32_t load4(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void store4(std::uint8_t* p, std::uint32_t v) { std::memcpy(p, &v, 4); }
inline std::uint16_t load2(const std::uint8_t* p) {
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
inline void store2(std::uint8_t* p, std::uint16_t v) { std::memcpy(p, &v, 2); }

// Copies length >= 8 bytes forward from distance >= 8 bytes back, 8 at a
// time (16 when the distance allows); the last step ends at the last byte
// and may rewrite some bytes of this copy with the values they already hold.
// Every chunk's source lies wholly before its destination, in bytes already
// final, so the result is that of the byte-at-a-time copy.
inline void copy_chunks(std::uint8_t* d, std::uint32_t distance, std::uint32_t length) {
    std::uint8_t* const end = d + length;
    if (distance >= 16) {
        while (end - d >= 16) {
            const std::uint64_t a = load8(d - distance);
            const std::uint64_t b = load8(d - distance + 8);
            store8(d, a);
            store8(d + 8, b);
            d += 16;
        }
    }
    while (end - d >= 8) {
        store8(d, load8(d - distance));
        d += 8;
    }
    if (d != end) store8(end - 8, load8(end - 8 - distance));
}

// Fills length bytes with value, in stores that stay inside them.
inline void fill(std::uint8_t* d, std::uint8_t value, std::uint32_t length) {
    const std::uint64_t v8 = value * 0x0101010101010101u;
    if (length >= 8) {
        std::uint8_t* const end = d + length;
        while (end - d > 8) {
            store8(d, v8);
            d += 8;
        }
        store8(end - 8, v8);
    } else if (length >= 4) {
        store4(d, static_cast<std::uint32_t>(v8));
        store4(d + length - 4, static_cast<std::uint32_t>(v8));
    } else if (length >= 2) {
        store2(d, static_cast<std::uint16_t>(v8));
        store2(d + length - 2, static_cast<std::uint16_t>(v8));
    } else if (length == 1) {
        *d = value;
    }
}

// Every copy but the two commonest kinds, out of line so that the token
// loop stays compact.
ZELTRA_NOINLINE inline void copy_match_rest(std::uint8_t* d, std::uint32_t offset,
                                            std::uint32_t length) {
    const std::uint8_t* s = d - offset;
    if (offset >= 8 && length >= 8) {
        copy_chunks(d, offset, length);
    } else if (offset >= length) {
        // Source and destination do not overlap; fewer than 8 bytes.
        if (length >= 4) {
            const std::uint32_t head = load4(s);
            const std::uint32_t tail = load4(s + length - 4);
            store4(d, head);
            store4(d + length - 4, tail);
        } else if (length >= 2) {
            const std::uint16_t head = load2(s);
            const std::uint16_t tail = load2(s + length - 2);
            store2(d, head);
            store2(d + length - 2, tail);
        } else if (length == 1) {
            *d = *s;
        }
    } else if (offset == 1) {
        fill(d, d[-1], length);
    } else if (offset == 0) {
        // Every byte is copied onto itself.
    } else {
        // A pattern of 2 to 7 bytes. It also repeats with the period
        // offset * ceil(8 / offset), 8 to 14 bytes: once that many bytes
        // minus one period are written byte by byte, the rest is a copy from
        // that period back, 8 bytes at a time.
        const std::uint32_t period = offset * ((8 + offset - 1) / offset);
        const std::uint32_t head = length < 16 ? length : period - offset;
        // At most 15 bytes: not worth vectorising.
#if defined(__clang__)
#pragma clang loop vectorize(disable) interleave(disable)
#endif
        for (std::uint32_t i = 0; i < head; ++i) d[i] = s[i];
        if (head != length) copy_chunks(d + head, period, length - head);
    }
}

}  // namespace copy_detail

// Copies length bytes from offset bytes before destination to destination,
// with the result of a forward byte-at-a-time copy. The caller guarantees
// that [destination - offset, destination + length) is inside its buffer.
// Offset 0 leaves the bytes as they are, as the byte-at-a-time copy does.
ZELTRA_ALWAYS_INLINE void copy_match(std::uint8_t* destination, std::uint32_t offset,
                                     std::uint32_t length) {
    using namespace copy_detail;
    std::uint8_t* d = destination;
    const std::uint8_t* s = destination - offset;
    if (offset >= 16 && length - 4 <= 12) {
        // The commonest copy, 4 to 16 bytes from 16 or more back: four
        // 4-byte moves at 0, 4, 8 and 12, each pulled back to end by the
        // last byte, all loaded before any is stored. No branch on the length.
        const std::uint32_t last = length - 4;
        const std::uint32_t at1 = last < 4 ? last : 4;
        const std::uint32_t at2 = last < 8 ? last : 8;
        const std::uint32_t at3 = last < 12 ? last : 12;
        const std::uint32_t w0 = load4(s);
        const std::uint32_t w1 = load4(s + at1);
        const std::uint32_t w2 = load4(s + at2);
        const std::uint32_t w3 = load4(s + at3);
        store4(d, w0);
        store4(d + at1, w1);
        store4(d + at2, w2);
        store4(d + at3, w3);
    } else if (length - 2 <= 1 && offset >= 3) {
        // 2 or 3 bytes that do not overlap their source.
        const std::uint16_t head = load2(s);
        const std::uint16_t tail = load2(s + length - 2);
        store2(d, head);
        store2(d + length - 2, tail);
    } else {
        copy_match_rest(d, offset, length);
    }
}

// Copies far from the end of the output move whole 16-byte chunks. The
// last chunk keeps the bytes past the copy as they were (it merges them
// in), so a wide copy changes no byte outside the copy, but it does store
// wide_copy_size(length) bytes from the destination on.
inline constexpr std::size_t kWideChunk = 16;
ZELTRA_ALWAYS_INLINE std::size_t wide_copy_size(std::uint32_t length) {
    return (std::size_t{length} + kWideChunk - 1) & ~(kWideChunk - 1);
}

// Whether a copy at output position `at` of an output of `size` bytes may
// go through copy_wide: its source lies 32 or more bytes back (each chunk
// reads only bytes already final, and none that the previous chunk or copy
// has just stored), and its chunks end inside the output. A copy of no
// bytes (a length that wraps to 0) never does: copy_wide would still store
// one chunk.
ZELTRA_ALWAYS_INLINE bool wide_copy_fits(std::size_t at, std::size_t size, std::uint32_t offset,
                                         std::uint32_t length) {
    return offset >= 2 * kWideChunk && length != 0 &&
           static_cast<std::ptrdiff_t>(size - at) >= static_cast<std::ptrdiff_t>(wide_copy_size(length));
}

namespace copy_detail {

#if defined(__GNUC__)
// 16 bytes as one value; with no vector unit the compiler uses scalars.
typedef std::uint8_t Chunk __attribute__((vector_size(16)));

// 16 bytes of 0xFF then 16 of 0: the 16 bytes from 16 - count on select
// the first count bytes of a chunk.
inline constexpr std::uint8_t kChunkSelect[2 * kWideChunk] = {
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// Stores count (1 to 16) bytes from s at d, and the 16 - count bytes after
// them as they are, in one 16-byte store.
ZELTRA_ALWAYS_INLINE void move_chunk_merging(std::uint8_t* d, const std::uint8_t* s,
                                             std::uint32_t count) {
    Chunk copied;
    Chunk kept;
    Chunk from_source;
    std::memcpy(&copied, s, kWideChunk);
    std::memcpy(&kept, d, kWideChunk);
    std::memcpy(&from_source, kChunkSelect + kWideChunk - count, kWideChunk);
    const Chunk merged = (copied & from_source) | (kept & ~from_source);
    std::memcpy(d, &merged, kWideChunk);
}
#else
ZELTRA_ALWAYS_INLINE void move_chunk_merging(std::uint8_t* d, const std::uint8_t* s,
                                             std::uint32_t count) {
    std::uint8_t chunk[kWideChunk];
    std::memcpy(chunk, d, kWideChunk);
    std::memcpy(chunk, s, count);
    std::memcpy(d, chunk, kWideChunk);
}
#endif

}  // namespace copy_detail

// Copies length >= 1 bytes from offset >= 32 bytes back in 16-byte chunks;
// stores [destination, destination + wide_copy_size(length)), changing only
// the copy's own bytes.
ZELTRA_ALWAYS_INLINE void copy_wide(std::uint8_t* destination, std::uint32_t offset,
                                    std::uint32_t length) {
    std::uint8_t* d = destination;
    while (length > kWideChunk) {
        std::uint8_t chunk[kWideChunk];
        std::memcpy(chunk, d - offset, kWideChunk);
        std::memcpy(d, chunk, kWideChunk);
        d += kWideChunk;
        length -= kWideChunk;
    }
    copy_detail::move_chunk_merging(d, d - offset, length);
}

}  // namespace zeltra::decode

// The walk along the chain of a position's key, nearest earlier position
// first. Inline: it is the compressor's hot loop.
#pragma once

#include <cstdint>
#include <cstring>

#include "codec/encode/match_index.h"

namespace zeltra::encode {

// An earlier position that agrees with the searched one; node is kNoNode
// when the chain has none left.
struct Candidate {
    std::uint32_t offset;
    std::uint32_t length;
    std::uint32_t node;
};

namespace walk_detail {

inline std::uint16_t load16(const std::uint8_t* p) {
    std::uint16_t value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

inline std::uint32_t load32(const std::uint8_t* p) {
    std::uint32_t value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

// Whether the first count bytes at a and b agree, four at a time.
inline bool same_bytes(const std::uint8_t* a, const std::uint8_t* b, std::uint32_t count) {
    std::uint32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        if (load32(a + i) != load32(b + i)) return false;
    }
    for (; i < count; ++i) {
        if (a[i] != b[i]) return false;
    }
    return true;
}

// Grows an agreement of length bytes four bytes at a time while the length
// stays below limit - 4; bytes from there to limit are never compared. A
// group that differs adds its agreeing leading bytes and ends the growth.
inline std::uint32_t extend_agreement(const std::uint8_t* a, const std::uint8_t* b,
                                      std::uint32_t length, std::uint32_t limit) {
    if (limit < 4) return length;
    while (length < limit - 4) {
        if (load32(a + length) == load32(b + length)) {
            length += 4;
            continue;
        }
        while (length < limit && a[length] == b[length]) ++length;
        break;
    }
    return length;
}

}  // namespace walk_detail

// Walks the chain of key(s) from its head (after == kNoNode) or from behind
// node after, passing over s itself, to the first earlier position that
// agrees with s in min_length >= 2 bytes; returns it with its agreement
// grown towards limit. Never reads at s + limit or beyond.
inline Candidate find_next_candidate(const MatchIndex& index, const std::uint8_t* input,
                                     std::uint32_t s, std::uint32_t min_length,
                                     std::uint32_t limit, std::uint32_t after) {
    using namespace walk_detail;
    const std::uint8_t* here = input + s;
    // The two bytes that end the minimum agreement reject nearly every node
    // that falls short of it with one comparison.
    const std::uint32_t quick_offset = min_length - 2;
    const std::uint16_t quick_bytes = load16(here + quick_offset);
    std::uint32_t link = after == kNoNode ? index.head[key_at(input, s)] : index.node(after).older;
    while (link != kNoNode) {
        const MatchNode& node = index.node(link);
        const std::uint32_t position = node.position;
        if (position < s) {
            const std::uint8_t* there = input + position;
            if (load16(there + quick_offset) == quick_bytes &&
                same_bytes(here, there, quick_offset)) {
                const std::uint32_t length = extend_agreement(here, there, min_length, limit);
                return {s - position, length < limit ? length : limit, link};
            }
        }
        link = node.older;
    }
    return {0, 0, kNoNode};
}

}  // namespace zeltra::encode

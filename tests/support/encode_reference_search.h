// The plain match search that the compressor's output is defined by, kept
// as the reference the fast search is checked against: an exact index of the
// last W positions, one chain per two-byte key, newest first, and a choice
// that walks the whole chain of the searched position. Slow on purpose.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "codec/encode/lazy/match_choice.h"
#include "codec/zeltra.h"

namespace zeltra::reference {

using encode::MatchChoice;

// Node links and head entries hold a slot number plus one, with 0 meaning
// none, so that zero-filled tables read as empty.
inline constexpr std::uint32_t kNoNode = 0;
inline constexpr std::uint32_t kKeyCount = 65536;

// One slot of the ring. position and older come first and side by side, as
// they are all a chain walk reads.
struct MatchNode {
    std::uint32_t position;
    std::uint32_t older;      // next older node of the same chain, or kNoNode
    std::uint32_t newer;      // next newer node of the same chain, or kNoNode
    std::uint32_t head_slot;  // key of the chain the node hangs in
};
static_assert(sizeof(MatchNode) == 16, "the ring's size is 16 bytes per node");

struct MatchIndex {
    std::uint32_t* head;   // kKeyCount entries: newest node of each key
    MatchNode* ring;       // slot_count nodes
    std::uint8_t* valid;   // slot_count flags: 1 while the slot is in the index
    std::uint32_t slot_count;  // W + 1
    std::uint32_t cursor;      // slot the next insertion fills

    // The node a link names; link must not be kNoNode.
    MatchNode& node(std::uint32_t link) { return ring[link - 1]; }
    const MatchNode& node(std::uint32_t link) const { return ring[link - 1]; }
};

// The key of position q: input[q] + 256 * input[q + 1].
inline std::uint32_t key_at(const std::uint8_t* input, std::uint32_t q) {
    return std::uint32_t{input[q]} | std::uint32_t{input[q + 1]} << 8;
}

// Adds position q (q + 1 inside the input), evicting the oldest position once
// the ring is full so that exactly the last W insertions stay.
void index_insert(MatchIndex& index, const std::uint8_t* input, std::uint32_t q);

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

// The candidate of greatest gain (8 bits per byte plus one, less its
// estimated cost) in the chain of key(s), at most limit bytes long; the
// nearest wins a tie. Each candidate must agree in at least as many bytes as
// the one before it. The walk stops early once a kept candidate at offset 1
// reaches 65 bytes. Reads the index and the input only.
MatchChoice choose_match(const MatchIndex& index, const std::uint8_t* input, std::uint32_t s,
                         std::uint32_t limit, std::uint32_t index_width,
                         std::uint32_t last_offset);

// The reference as the compressor's search, over tables of its own.
class ReferenceSearch {
public:
    ReferenceSearch(const std::uint8_t* input, std::uint32_t window);

    void insert(std::uint32_t first, std::uint32_t last) {
        for (std::uint32_t q = first; q <= last; ++q) index_insert(index_, input_, q);
    }

    // Exact whatever above is.
    void choose(std::uint32_t s, std::uint32_t limit, std::uint32_t index_width,
                std::uint32_t last_offset, std::uint32_t /*above*/, MatchChoice& choice) const {
        choice = choose_match(index_, input_, s, limit, index_width, last_offset);
    }

private:
    const std::uint8_t* input_;
    std::vector<std::uint32_t> head_;
    std::vector<MatchNode> ring_;
    std::vector<std::uint8_t> valid_;
    MatchIndex index_{};
};

// The block compress_block makes of input, made with the reference search;
// empty when the call gives 0.
std::vector<std::uint8_t> compress_reference(const std::vector<std::uint8_t>& input,
                                             std::uint32_t window, std::uint32_t no_checksum = 0);

}  // namespace zeltra::reference

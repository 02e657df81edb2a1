// Exact index of the last W inserted input positions, one chain per two-byte
// key, newest first. The three tables come zero-filled from the caller, and
// a zero-filled table reads as empty: node links and head entries hold a slot
// number plus one, with 0 meaning none.
#pragma once

#include <cstdint>
#include <cstring>

namespace zeltra::encode {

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

}  // namespace zeltra::encode

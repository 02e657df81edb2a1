#include "codec/encode/match_index.h"

namespace zeltra::encode {

void index_insert(MatchIndex& index, const std::uint8_t* input, std::uint32_t q) {
    const std::uint32_t slot = index.cursor;
    index.valid[slot] = 1;

    std::uint32_t following = slot + 1;
    if (following == index.slot_count) following = 0;
    if (index.valid[following] != 0) {
        // The following slot holds the oldest position, always the last node
        // of its chain: unlink it from both ends.
        index.valid[following] = 0;
        const MatchNode& oldest = index.ring[following];
        if (index.head[oldest.head_slot] == following + 1) index.head[oldest.head_slot] = kNoNode;
        if (oldest.newer != kNoNode) index.node(oldest.newer).older = kNoNode;
    }
    index.cursor = following;

    const std::uint32_t key = key_at(input, q);
    const std::uint32_t previous_head = index.head[key];
    MatchNode& node = index.ring[slot];
    node.position = q;
    node.older = previous_head;
    node.newer = kNoNode;
    node.head_slot = key;
    if (previous_head != kNoNode) index.node(previous_head).newer = slot + 1;
    index.head[key] = slot + 1;
}

}  // namespace zeltra::encode

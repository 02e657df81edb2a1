/*
 * Fills a MatchIndex table by table; a failure leaves the later pointers null, so
 * release_index_tables can follow either outcome.
 */
#include "codec/encode/index_tables.h"

#include "codec/encode/host_memory.h"

namespace zeltra::encode {

bool obtain_index_tables(AllocCallback alloc, std::uint32_t window, MatchIndex& index) {
    index = MatchIndex{};
    // One slot more than the window: a window of 1024 gives 1025 ring nodes and as many one-byte
    // flags.
    index.slot_count = window + 1;
    index.head = static_cast<std::uint32_t*>(
        host_alloc_zeroed(alloc, kKeyCount * sizeof(std::uint32_t)));
    if (index.head == nullptr) return false;
    index.ring = static_cast<MatchNode*>(
        host_alloc_zeroed(alloc, index.slot_count * std::uint32_t{sizeof(MatchNode)}));
    if (index.ring == nullptr) return false;
    index.valid = static_cast<std::uint8_t*>(host_alloc_zeroed(alloc, index.slot_count));
    return index.valid != nullptr;
}

void release_index_tables(FreeCallback free, MatchIndex& index) {
    host_release(free, index.head);
    host_release(free, index.valid);
    host_release(free, index.ring);
    // Forgets the pointers, so a second release frees nothing.
    index = MatchIndex{};
}

}  // namespace zeltra::encode

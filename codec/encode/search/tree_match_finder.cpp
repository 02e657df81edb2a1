#include "codec/encode/search/tree_match_finder.h"

#include "codec/encode/search/match_finder.h"

namespace zeltra::encode {

std::uint64_t TreeMatchFinder::memory_size(std::uint32_t size, std::uint32_t window) {
    const std::uint64_t slots = size < window ? size : window;
    return (kKeyCount + 2 * slots) * sizeof(std::uint32_t);
}

TreeMatchFinder::TreeMatchFinder(const std::uint8_t* input, std::uint32_t size,
                                 std::uint32_t window, void* memory)
    : input_(input),
      size_(size),
      window_(window),
      // Inputs no longer than the window never reuse a slot.
      slot_mask_(size <= window ? 0xFFFFFFFFu : window - 1),
      head_(static_cast<std::uint32_t*>(memory)),
      // A tree the level does not use has no memory and is never searched.
      child_(memory != nullptr ? head_ + kKeyCount : nullptr) {}

std::uint32_t TreeMatchFinder::search(std::uint32_t p, std::uint32_t nice_length,
                                      std::uint32_t max_depth, TreeMatch* out) const {
    if (p + 1 >= size_) return 0;
    const std::uint8_t* here = input_ + p;
    const std::uint32_t available = size_ - p;
    const std::uint32_t limit = available < nice_length ? available : nice_length;
    std::uint32_t node = head_[here[0] | std::uint32_t{here[1]} << 8];
    std::uint32_t below_length = 2;
    std::uint32_t above_length = 2;
    std::uint32_t best_length = 1;
    std::uint32_t count = 0;
    for (std::uint32_t depth = max_depth; depth != 0 && node != 0; --depth) {
        const std::uint32_t candidate = node - 1;
        if (p - candidate >= window_) break;
        const std::uint8_t* there = input_ + candidate;
        std::uint32_t length = below_length < above_length ? below_length : above_length;
        length = agreement(here, there, length, limit);
        if (length > best_length) {
            best_length = length;
            out[count++] = {length, p - candidate};
        }
        if (length >= limit) break;
        const std::uint32_t* links = children(candidate);
        if (there[length] < here[length]) {
            below_length = length;
            node = links[1];
        } else {
            above_length = length;
            node = links[0];
        }
    }
    return count;
}

// Walks down from the root of q's key, splitting the tree into the nodes
// that sort below q and those that sort above it; they become q's two
// subtrees and q the new root. A node that agrees with q over the whole
// compared length takes q's place, its subtrees becoming q's.
void TreeMatchFinder::insert(std::uint32_t q, std::uint32_t nice_length,
                             std::uint32_t max_depth) {
    if (q + 1 >= size_) return;
    const std::uint8_t* here = input_ + q;
    const std::uint32_t available = size_ - q;
    const std::uint32_t limit = available < nice_length ? available : nice_length;
    std::uint32_t* root = head_ + (here[0] | std::uint32_t{here[1]} << 8);
    std::uint32_t node = *root;
    *root = q + 1;

    std::uint32_t* below = children(q);      // where the next smaller node goes
    std::uint32_t* above = children(q) + 1;  // where the next greater node goes
    std::uint32_t below_length = 2;          // agreement of every node below
    std::uint32_t above_length = 2;
    for (std::uint32_t depth = max_depth;; --depth) {
        if (node == 0 || q + 1 - node >= window_ || depth == 0) {
            *below = 0;
            *above = 0;
            return;
        }
        const std::uint32_t candidate = node - 1;
        const std::uint8_t* there = input_ + candidate;
        std::uint32_t length = below_length < above_length ? below_length : above_length;
        length = agreement(here, there, length, limit);
        std::uint32_t* links = children(candidate);
        if (length >= limit) {
            *below = links[0];
            *above = links[1];
            return;
        }
        if (there[length] < here[length]) {
            *below = node;
            below = links + 1;
            below_length = length;
        } else {
            *above = node;
            above = links;
            above_length = length;
        }
        node = *(there[length] < here[length] ? below : above);
    }
}

}  // namespace zeltra::encode

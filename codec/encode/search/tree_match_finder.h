// Binary trees of earlier positions, one per two-byte key, each sorted by the
// bytes that follow and with newer positions nearer the root. A search walks
// the tree of a position without changing it and meets, for every length,
// the nearest position in the tree that agrees in at least that many bytes.
// The optimal parser keeps one such tree per band start and inserts each
// position that many bytes late, so that its searches find only matches at
// least that far back.
//
// Memory comes from the caller, zero-filled: a zero entry reads as no node.
#pragma once

#include <cstdint>

namespace zeltra::encode {

struct TreeMatch {
    std::uint32_t length;
    std::uint32_t offset;
};

class TreeMatchFinder {
public:
    // Bytes of memory for a finder over size input bytes whose offsets stay
    // below window, a power of two.
    static std::uint64_t memory_size(std::uint32_t size, std::uint32_t window);

    // Takes memory_size(size, window) zero-filled bytes, aligned for 32-bit
    // fields.
    TreeMatchFinder(const std::uint8_t* input, std::uint32_t size, std::uint32_t window,
                    void* memory);

    // Inserts position q, once each and in increasing order, ordering the
    // nodes by up to nice_length bytes and visiting at most max_depth.
    void insert(std::uint32_t q, std::uint32_t nice_length, std::uint32_t max_depth);

    // Writes to out the matches of position p (later than every inserted
    // one) in the tree that agree in more bytes than any nearer one, nearest
    // first, with lengths up to min(nice_length, size - p), visiting at most
    // max_depth nodes. Returns the count; out must hold nice_length entries.
    std::uint32_t search(std::uint32_t p, std::uint32_t nice_length, std::uint32_t max_depth,
                         TreeMatch* out) const;

private:
    std::uint32_t* children(std::uint32_t position) { return child_ + 2 * (position & slot_mask_); }
    const std::uint32_t* children(std::uint32_t position) const {
        return child_ + 2 * (position & slot_mask_);
    }

    const std::uint8_t* input_;
    std::uint32_t size_;
    std::uint32_t window_;     // offsets stay below this
    std::uint32_t slot_mask_;  // a position's slot in the node arrays
    std::uint32_t* head_;      // kKeyCount roots: position + 1, or 0
    std::uint32_t* child_;     // per slot: smaller and greater subtree roots
};

}  // namespace zeltra::encode

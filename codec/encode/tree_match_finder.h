// Binary trees of earlier positions, one per two-byte key, each sorted by the
// bytes that follow and with newer positions nearer the root. Walking the
// tree of a position while inserting it meets, for every length, the nearest
// earlier position that agrees in at least that many bytes; the walk reports
// each one that agrees in more bytes than any before it.
//
// Memory comes from the caller, zero-filled: a zero entry reads as no node.
#pragma once

#include <cstdint>

namespace zeltra::encode {

struct TreeMatch {
    std::uint32_t length;
    std::uint32_t offset;
};

struct TreeMatchFinder {
    // Bytes of memory for a finder over size input bytes whose offsets stay
    // below window, a power of two.
    static std::uint64_t memory_size(std::uint32_t size, std::uint32_t window);

    // Takes memory_size(size, window) zero-filled bytes, aligned for 32-bit
    // fields.
    TreeMatchFinder(const std::uint8_t* input, std::uint32_t size, std::uint32_t window,
                    void* memory);

    // Inserts position p (positions are inserted once each, in order) and
    // writes to out the matches that agree in more bytes than any nearer one,
    // nearest first, with lengths up to min(nice_length, size - p). The
    // longest, when it reaches nice_length, is extended as far as the input
    // agrees. max_depth bounds the nodes visited. Returns the count; out
    // must hold nice_length entries.
    std::uint32_t find_and_insert(std::uint32_t p, std::uint32_t nice_length,
                                  std::uint32_t max_depth, TreeMatch* out);

    // Inserts position p without reporting matches.
    void insert(std::uint32_t p, std::uint32_t nice_length, std::uint32_t max_depth);

    // Reports what find_and_insert would, up to nice_length and without the
    // extension, for a position p that is not inserted: a finder that
    // inserts each position some bytes late finds only matches at least
    // that far back.
    std::uint32_t search(std::uint32_t p, std::uint32_t nice_length, std::uint32_t max_depth,
                         TreeMatch* out) const;

private:
    template <bool kReport>
    std::uint32_t walk(std::uint32_t p, std::uint32_t nice_length, std::uint32_t max_depth,
                       TreeMatch* out);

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

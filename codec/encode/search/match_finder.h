// The match search of both compressors (this folder): the finders that give
// each position its nearest earlier matches, the window they keep positions
// in (window_slots.h) and the tables they are handed (finder_tables.h).
// MatchFinder, here, is the tree finder. The lazy compressor searches small
// windows with ChainMatchFinder (chain_match_finder.h), which finds the same
// matches. They rely on the input and the memory they are handed, and on
// nothing of the coder or of either compressor.
//
// Finds, for each input position in turn, the nearest earlier positions
// within the window at which the input agrees with it in strictly growing
// lengths. Positions are inserted once each, in increasing order from 0.
//
// The newest position of each two-byte key gives the nearest match. Beyond
// it, binary trees hold the window's positions, one tree for each hash of
// their first three bytes, ordered by their bytes (at most key_length of
// them) and with newer positions above older ones. Inserting q walks down
// from the root of its tree, the newest position of that hash, and makes q
// the new root. Every position that agrees with q in three bytes or more is
// in q's tree, and the nodes the walk meets are, nearest first, exactly the
// positions of the tree that agree with q in more bytes than any nearer one.
// Of positions that agree in all key_length bytes only the newest stays in
// the tree; each position links to the nearest older one that agrees with
// it in four and in key_length bytes, so the positions sharing those
// prefixes can still be walked one by one, nearest first.
//
// Memory: the key table of kKeyCount entries followed by
// tree_root_count(window) roots, and one TreeNode and one PrefixLinks per
// window position, all from the caller and zero-filled, which reads as
// empty. The walk down a tree touches only the TreeNodes. A slot is reused
// once its position leaves the window; a link to a position outside the
// window is recognised by the position alone and ends a walk.
#pragma once

#include <cstdint>
#include <cstring>

#include "codec/encode/search/window_slots.h"

namespace zeltra::encode {

inline constexpr std::uint32_t kKeyCount = 65536;
// Trees hold positions by a hash of this many bytes.
inline constexpr std::uint32_t kTreeHashLength = 3;
// Positions that agree in a key's length of bytes count as one key in a
// tree. A longer key makes the trees deeper where long repeats are common,
// and the walks along the same-key links that look past it shorter. The
// lazy compressor's choice follows those links to the end, so it keys on
// more bytes; the optimal parser follows them to a bounded depth, and its
// blocks depend on where the key ends.
inline constexpr std::uint32_t kLazyKeyLength = 128;
inline constexpr std::uint32_t kOptimalKeyLength = 64;
inline constexpr std::uint32_t kLongestKeyLength = kLazyKeyLength;
// A tree depth no walk reaches: every insert visits the whole path.
inline constexpr std::uint32_t kWholeTree = 0xFFFFFFFF;
// The four-byte links serve agreements from this length on.
inline constexpr std::uint32_t kShortPrefixLength = 4;

struct TreeNode {
    // The subtrees of older positions ordered before (kLesser) and after
    // (kGreater) this one.
    std::uint32_t children[2];
};
static_assert(sizeof(TreeNode) == 8, "a tree node costs 8 bytes");

struct PrefixLinks {
    std::uint32_t short_prefix;  // nearest older position agreeing in 4 bytes
    std::uint32_t key;           // nearest older one agreeing in the key's length
};
static_assert(sizeof(PrefixLinks) == 8, "a position's links cost 8 bytes");

inline constexpr std::uint32_t kLesser = 0;
inline constexpr std::uint32_t kGreater = 1;

// An earlier position and how many bytes from it agree with the searched
// one: exactly, or at least the key's length when length is that.
struct FoundMatch {
    std::uint32_t position;
    std::uint32_t length;
};

// The key of position q: input[q] + 256 * input[q + 1].
inline std::uint32_t key_at(const std::uint8_t* input, std::uint32_t q) {
    return std::uint32_t{input[q]} | std::uint32_t{input[q + 1]} << 8;
}

// log2 of the number of trees of a window: a power of two from 2 up to a
// quarter of the window, so that the roots cost at most one byte per window
// position.
inline std::uint32_t tree_root_bits(std::uint32_t window) {
    std::uint32_t bits = 1;
    while (bits < 30 && (std::uint32_t{4} << (bits + 1)) <= window) ++bits;
    return bits;
}

inline std::uint32_t tree_root_count(std::uint32_t window) {
    return std::uint32_t{1} << tree_root_bits(window);
}

// Asks the cache for the line at address, where the compiler can.
inline void prefetch(const void* address) {
#if defined(__GNUC__)
    __builtin_prefetch(address);
#else
    (void)address;
#endif
}

// How many of the bytes from start to limit - 1 agree at a and b.
inline std::uint32_t agreement(const std::uint8_t* a, const std::uint8_t* b, std::uint32_t start,
                               std::uint32_t limit) {
    std::uint32_t length = start;
    while (length + 8 <= limit) {
        std::uint64_t x, y;
        std::memcpy(&x, a + length, 8);
        std::memcpy(&y, b + length, 8);
        if (x != y) {
#if defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
            return length + static_cast<std::uint32_t>(__builtin_ctzll(x ^ y)) / 8;
#else
            break;
#endif
        }
        length += 8;
    }
    while (length < limit && a[length] == b[length]) ++length;
    return length;
}

class MatchFinder : public WindowSlots {
public:
    // window >= 1 positions; keys holds kKeyCount + tree_root_count(window)
    // entries, nodes and links window entries each; key_length is
    // kLazyKeyLength or kOptimalKeyLength. tree_depth bounds the nodes an
    // insert visits: the tree is cut off below the last one, and the older
    // positions there are no longer found.
    MatchFinder(const std::uint8_t* input, std::uint32_t size, std::uint32_t window,
                std::uint32_t* keys, TreeNode* nodes, PrefixLinks* links,
                std::uint32_t key_length, std::uint32_t tree_depth = kWholeTree)
        : WindowSlots(input, size, window),
          key_length_(key_length),
          tree_depth_(tree_depth),
          newest_of_key_(keys),
          roots_(keys + kKeyCount),
          root_shift_(32 - tree_root_bits(window)),
          nodes_(nodes),
          links_(links) {}

    // Finds the matches of q, the position after the last one inserted
    // (0 first; q + 1 < size), and adds q.
    void insert(std::uint32_t q);

    // Adds q, the position after the last one inserted, without searching
    // its tree: q joins no tree and links to nothing, so later positions
    // find it only as the nearest of its two-byte key. With find_nearest,
    // its one match is the nearest of its own two-byte key; else it has none.
    void skip(std::uint32_t q, bool find_nearest);

    // The matches of the position inserted last, nearest first, with
    // strictly growing lengths: each is the nearest position that agrees in
    // more bytes than the one before it. The first is the nearest position
    // of the same two-byte key.
    const FoundMatch* matches() const { return matches_; }
    std::uint32_t match_count() const { return match_count_; }

    std::uint32_t key_length() const { return key_length_; }

    // How many tree nodes the insertions so far have visited: what they
    // cost, as the lazy compressor measures it.
    std::uint64_t nodes_visited() const { return nodes_visited_; }

    // The links of a position in the window.
    const PrefixLinks& links(std::uint32_t position) const { return links_[slot_of(position)]; }
    // Each of them alone, as ChainMatchFinder gives them.
    std::uint32_t next_short_prefix(std::uint32_t position) const {
        return links(position).short_prefix;
    }
    std::uint32_t next_key(std::uint32_t position) const { return links(position).key; }

private:
    // The tree of the position whose bytes start at bytes: a hash of its
    // first kTreeHashLength bytes.
    std::uint32_t root_of(const std::uint8_t* bytes) const {
        const std::uint32_t three_bytes =
            std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16;
        return (three_bytes * 0x9E3779B1u) >> root_shift_;
    }

    std::uint32_t key_length_;
    std::uint32_t tree_depth_;
    std::uint32_t* newest_of_key_;
    std::uint32_t* roots_;
    std::uint32_t root_shift_;
    TreeNode* nodes_;
    PrefixLinks* links_;
    std::uint32_t match_count_ = 0;
    std::uint64_t nodes_visited_ = 0;
    // Lengths grow from 2 to at most key_length_; one more entry is written
    // and not counted.
    FoundMatch matches_[kLongestKeyLength + 1];
};

}  // namespace zeltra::encode

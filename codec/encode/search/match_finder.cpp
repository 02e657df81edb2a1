#include "codec/encode/search/match_finder.h"

#include <cstring>

namespace zeltra::encode {

namespace {

struct Order {
    std::uint32_t length;  // bytes from the start on that agree, up to the limit
    std::uint32_t side;    // kLesser when there is ordered before here
};

// Compares the keys at here and there from start, where they are known to
// agree, up to limit. A key that ends first (here, at the limit, when it is
// shorter than the key's length) is ordered before the other.
inline Order compare_keys(const std::uint8_t* here, const std::uint8_t* there,
                          std::uint32_t start, std::uint32_t limit) {
    std::uint32_t length = start;
#if defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    while (length + 8 <= limit) {
        std::uint64_t a, b;
        std::memcpy(&a, here + length, 8);
        std::memcpy(&b, there + length, 8);
        if (a != b) {
            // The first differing byte is the lowest one that differs.
            const auto shift = static_cast<std::uint32_t>(__builtin_ctzll(a ^ b)) & ~7u;
            const bool before = (b >> shift & 0xFF) < (a >> shift & 0xFF);
            return {length + shift / 8, before ? kLesser : kGreater};
        }
        length += 8;
    }
#endif
    while (length < limit && here[length] == there[length]) ++length;
    return {length, length < limit && there[length] < here[length] ? kLesser : kGreater};
}

}  // namespace

void MatchFinder::skip(std::uint32_t q, bool find_nearest) {
    const std::uint32_t slot = take_slot(q);
    match_count_ = 0;
    nodes_[slot] = {{kNoLink, kNoLink}};
    links_[slot] = {kNoLink, kNoLink};
    const std::uint32_t key = key_at(input_, q);
    const std::uint32_t nearest = newest_of_key_[key];
    newest_of_key_[key] = q + 1;
    if (find_nearest && holds(nearest)) {
        const std::uint32_t bytes_left = size_ - q;
        const std::uint32_t limit = bytes_left < key_length_ ? bytes_left : key_length_;
        matches_[match_count_++] = {nearest - 1,
                                    agreement(input_ + q, input_ + (nearest - 1), 2, limit)};
    }
}

void MatchFinder::insert(std::uint32_t q) {
    const std::uint32_t slot = take_slot(q);
    match_count_ = 0;

    TreeNode& self = nodes_[slot];
    PrefixLinks& self_links = links_[slot];
    self_links.short_prefix = kNoLink;
    self_links.key = kNoLink;

    // The tree orders positions by their next key_length_ bytes; one
    // whose bytes end with the input first is ordered before the others.
    const std::uint8_t* here = input_ + q;
    const std::uint32_t bytes_left = size_ - q;
    const std::uint32_t limit = bytes_left < key_length_ ? bytes_left : key_length_;

    // The next position's key and root, asked for now: inserts go position
    // by position, and those two reads start every insert.
    if (bytes_left > kTreeHashLength) {
        prefetch(&newest_of_key_[key_at(input_, q + 1)]);
        prefetch(&roots_[root_of(here + 1)]);
    }

    // The nearest match: the newest position of the same two-byte key.
    const std::uint32_t key = key_at(input_, q);
    const std::uint32_t nearest = newest_of_key_[key];
    newest_of_key_[key] = q + 1;
    std::uint32_t longest = 1;
    if (holds(nearest)) {
        longest = agreement(here, input_ + (nearest - 1), 2, limit);
        matches_[match_count_++] = {nearest - 1, longest};
    }
    // The last position but one has no third byte and joins no tree; no
    // later position can agree with it in three bytes.
    if (bytes_left < kTreeHashLength) {
        self.children[kLesser] = kNoLink;
        self.children[kGreater] = kNoLink;
        return;
    }
    const std::uint32_t root = root_of(here);
    std::uint32_t link = roots_[root];
    roots_[root] = q + 1;

    // Where the next node ordered before (after) q is to be hung, and the
    // agreement of q with the nearest such node met so far: every node
    // between the two agrees with q in at least the smaller of both.
    std::uint32_t* lesser_hook = &self.children[kLesser];
    std::uint32_t* greater_hook = &self.children[kGreater];
    std::uint32_t lesser_agreement = 0;
    std::uint32_t greater_agreement = 0;
    for (std::uint32_t depth = tree_depth_;; --depth) {
        if (!holds(link) || depth == 0) {
            // The rest of the tree is older than the window, or too deep.
            *lesser_hook = kNoLink;
            *greater_hook = kNoLink;
            break;
        }
        const std::uint32_t position = link - 1;
        TreeNode& node = nodes_[slot_of(position)];
        const std::uint8_t* there = input_ + position;
        const std::uint32_t start =
            lesser_agreement < greater_agreement ? lesser_agreement : greater_agreement;
        const Order order = compare_keys(here, there, start, limit);
        ++nodes_visited_;
        // Written every time, kept when the length grew: no branch to guess.
        matches_[match_count_] = {position, order.length};
        match_count_ += order.length > longest;
        longest = order.length > longest ? order.length : longest;
        if (order.length == key_length_) {
            // The same key: q takes the node's place and its subtrees.
            *lesser_hook = node.children[kLesser];
            *greater_hook = node.children[kGreater];
            self_links.key = link;
            break;
        }
        // The node goes to the side it is ordered on, and the walk on to its
        // child towards q.
        if (order.side == kLesser) {
            *lesser_hook = link;
            lesser_hook = &node.children[kGreater];
            lesser_agreement = order.length;
            link = node.children[kGreater];
        } else {
            *greater_hook = link;
            greater_hook = &node.children[kLesser];
            greater_agreement = order.length;
            link = node.children[kLesser];
        }
    }
    for (std::uint32_t i = 0; i < match_count_; ++i) {
        if (matches_[i].length >= kShortPrefixLength) {
            self_links.short_prefix = matches_[i].position + 1;
            break;
        }
    }
}

}  // namespace zeltra::encode

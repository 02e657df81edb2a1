#include "codec/encode/match_finder.h"

namespace zeltra::encode {

void MatchFinder::insert(std::uint32_t q) {
    newest_ = q;
    newest_slot_ = next_slot_;
    next_slot_ = next_slot_ + 1 == window_ ? 0 : next_slot_ + 1;
    match_count_ = 0;

    const std::uint32_t key = key_at(input_, q);
    std::uint32_t link = roots_[key];
    roots_[key] = q + 1;
    TreeNode& self = nodes_[newest_slot_];
    self.same_short_prefix = kNoLink;
    self.same_key = kNoLink;

    // The tree orders positions by their next kTreeKeyLength bytes; one
    // whose bytes end with the input first is ordered before the others.
    const std::uint8_t* here = input_ + q;
    const std::uint32_t bytes_left = size_ - q;
    const std::uint32_t limit = bytes_left < kTreeKeyLength ? bytes_left : kTreeKeyLength;
    // Where the next node ordered before (after) q is to be hung, and the
    // agreement of q with the nearest such node met so far: every node
    // between the two agrees with q in at least the smaller of both.
    std::uint32_t* lesser_hook = &self.lesser;
    std::uint32_t* greater_hook = &self.greater;
    std::uint32_t lesser_agreement = 2;
    std::uint32_t greater_agreement = 2;
    std::uint32_t longest = 1;
    for (;;) {
        if (!holds(link)) {
            // The rest of the tree is older than the window.
            *lesser_hook = kNoLink;
            *greater_hook = kNoLink;
            return;
        }
        const std::uint32_t position = link - 1;
        TreeNode& node = nodes_[slot_of(position)];
        const std::uint8_t* there = input_ + position;
        const std::uint32_t start =
            lesser_agreement < greater_agreement ? lesser_agreement : greater_agreement;
        const std::uint32_t length = agreement(here, there, start, limit);
        if (length > longest) {
            longest = length;
            matches_[match_count_++] = {position, length};
            if (length >= kShortPrefixLength && self.same_short_prefix == kNoLink) {
                self.same_short_prefix = link;
            }
        }
        if (length == kTreeKeyLength) {
            // The same key: q takes the node's place and its subtrees.
            *lesser_hook = node.lesser;
            *greater_hook = node.greater;
            self.same_key = link;
            return;
        }
        if (length < limit && there[length] < here[length]) {
            *lesser_hook = link;
            lesser_hook = &node.greater;
            lesser_agreement = length;
            link = node.greater;
        } else {
            *greater_hook = link;
            greater_hook = &node.lesser;
            greater_agreement = length;
            link = node.lesser;
        }
    }
}

}  // namespace zeltra::encode

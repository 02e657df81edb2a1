#include "codec/encode/chain_match_finder.h"

#include "codec/format/block_format.h"

namespace zeltra::encode {

void ChainMatchFinder::find_matches(std::uint32_t shortest) {
    match_count_ = 0;
    const std::uint32_t s = newest_;
    const std::uint8_t* here = input_ + s;
    const std::uint32_t bytes_left = size_ - s;
    const std::uint32_t limit = bytes_left < kTreeKeyLength ? bytes_left : kTreeKeyLength;
    if (shortest > limit) return;

    // The stage that finds the first match is the one for its length: the
    // key table for two bytes, the three-byte chain for three, the
    // four-byte chain for more.
    std::uint32_t position = s;
    std::uint32_t longest = shortest - 1;
    if (shortest <= 2) {
        const std::uint32_t link = nearest_of_newest_;
        if (!holds(link)) return;
        position = link - 1;
        longest = agreement(here, input_ + position, 2, limit);
        matches_[match_count_++] = {position, longest};
        if (longest == limit) return;
    }

    if (longest == 2) {
        // The nearest position that agrees in three bytes.
        for (position = older(short_links_, s);; position = older(short_links_, position)) {
            if (!in_window(position)) return;
            const std::uint8_t* there = input_ + position;
            if (there[2] == here[2] && there[0] == here[0] && there[1] == here[1]) break;
        }
        longest = agreement(here, input_ + position, 3, limit);
        matches_[match_count_++] = {position, longest};
        if (longest == limit) return;
    }

    // A position that agrees in four bytes is on s's four-byte chain; the
    // one found last is itself on it when it agrees in four already.
    position = older(long_links_, longest >= kShortPrefixLength ? position : s);
    // Most positions on the chain agree in fewer bytes than the longest
    // match so far: the four bytes that end at the one a longer match must
    // add dismiss nearly all of them at once.
    std::uint32_t count = match_count_;
    for (; in_window(position); position = older(long_links_, position)) {
        const std::uint8_t* there = input_ + position;
        if (format::load_le32(there + longest - 3) != format::load_le32(here + longest - 3))
            continue;
        const std::uint32_t length = agreement(here, there, 0, limit);
        if (length <= longest) continue;
        matches_[count++] = {position, length};
        longest = length;
        if (longest == limit) break;
    }
    match_count_ = count;
}

std::uint32_t ChainMatchFinder::next_agreeing(std::uint32_t position,
                                              std::uint32_t length) const {
    const std::uint8_t* here = input_ + position;
    for (std::uint32_t there = older(long_links_, position); in_window(there);
         there = older(long_links_, there)) {
        if (agreement(here, input_ + there, 0, length) == length) return there + 1;
    }
    return kNoLink;
}

}  // namespace zeltra::encode

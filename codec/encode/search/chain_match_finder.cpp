#include "codec/encode/search/chain_match_finder.h"

#include "codec/format/block_format.h"

namespace zeltra::encode {

template <bool kWide>
void BasicChainMatchFinder<kWide>::insert_near_end(std::uint32_t q, std::uint32_t slot) {
    const std::uint8_t* here = input_ + q;
    const std::uint32_t bytes_left = size_ - q;
    take_key_place(newest_of_key_, key_at(input_, q), q);
    // Positions without the bytes of a prefix join no chain of it; no later
    // position can agree with them in that many bytes.
    std::uint64_t prefix = 0;
    for (std::uint32_t i = bytes_left < 8 ? bytes_left : 8; i-- > 0;) prefix = prefix << 8 | here[i];
    std::uint32_t high_bits = 0;
    for (std::uint32_t chain = 0; chain < kChainCount; ++chain) {
        const std::uint32_t length = kPrefixLengths[chain];
        if (bytes_left < length) {
            high_bits |= set_link(static_cast<Chain>(chain), links_[chain], slot, kNoDistance);
            continue;
        }
        const std::uint64_t mask = length < 8 ? (std::uint64_t{1} << 8 * length) - 1 : ~std::uint64_t{0};
        high_bits |= link(static_cast<Chain>(chain), links_[chain], heads_[chain], head_shift_,
                          slot, prefix & mask, q);
    }
    set_high_bits(slot, high_bits);
}

template <bool kWide>
void BasicChainMatchFinder<kWide>::find_matches(std::uint32_t shortest) {
    match_count_ = 0;
    const std::uint32_t s = newest_;
    const std::uint8_t* here = input_ + s;
    const std::uint32_t bytes_left = size_ - s;
    const std::uint32_t limit = bytes_left < kLazyKeyLength ? bytes_left : kLazyKeyLength;
    if (shortest > limit) return;

    // The stage that finds the first match is the one for its length: the
    // key table for two bytes, the three-byte chain for three, the longer
    // prefixes' chains for more.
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
        for (position = older(k3Bytes, s);; position = older(k3Bytes, position)) {
            ++positions_walked_;
            if (!in_window(position)) return;
            const std::uint8_t* there = input_ + position;
            if (there[2] == here[2] && there[0] == here[0] && there[1] == here[1]) break;
        }
        longest = agreement(here, input_ + position, 3, limit);
        matches_[match_count_++] = {position, longest};
        if (longest == limit) return;
    }

    // A longer match lies on the chain of the longest prefix that the match
    // found last agrees in, and the walk goes on from that match; with no
    // such match, it starts at s on the chain of the shortest length wanted.
    Chain chain;
    if (match_count_ != 0 && longest >= kShortPrefixLength) {
        chain = chain_for(longest);
    } else {
        chain = chain_for(longest + 1);
        position = s;
    }
    position = older(chain, position);
    // Most positions on the chain agree in fewer bytes than the longest
    // match so far: the four bytes that end at the one a longer match must
    // add dismiss nearly all of them at once.
    std::uint32_t count = match_count_;
    std::uint64_t walked = positions_walked_;
    for (; in_window(position); position = older(chain, position)) {
        ++walked;
        const std::uint8_t* there = input_ + position;
        if (format::load_le32(there + longest - 3) != format::load_le32(here + longest - 3))
            continue;
        const std::uint32_t length = agreement(here, there, 0, limit);
        if (length <= longest) continue;
        matches_[count++] = {position, length};
        longest = length;
        if (longest == limit) break;
        chain = chain_for(longest);
    }
    match_count_ = count;
    positions_walked_ = walked;
}

template <bool kWide>
std::uint32_t BasicChainMatchFinder<kWide>::next_agreeing(Chain chain, std::uint32_t position,
                                                          std::uint32_t length) const {
    const std::uint8_t* here = input_ + position;
    for (std::uint32_t there = older(chain, position); in_window(there);
         there = older(chain, there)) {
        ++positions_walked_;
        const std::uint8_t* bytes = input_ + there;
        if (format::load_le32(bytes + length - 4) != format::load_le32(here + length - 4)) continue;
        if (agreement(here, bytes, 0, length) >= length) return there + 1;
    }
    return kNoLink;
}

template class BasicChainMatchFinder<false>;
template class BasicChainMatchFinder<true>;

}  // namespace zeltra::encode

// Finds the same matches as MatchFinder, by walking chains instead of
// keeping trees: cheaper for small windows, where chains are short and
// most positions are inserted without ever being searched.
//
// The newest position of each two-byte key gives the nearest match: a
// position takes its key's place in the key table when it is inserted, and
// the finder keeps what was there for the search at it. Every position
// links, on each of four chains, to the nearest older one of the same hash
// of its first 3, 4, 8 and 16 bytes. Inserting a position only links it;
// the walks happen when its matches are asked for. When the nearest match
// agrees in only two bytes, the three-byte chain gives the nearest one that
// agrees in three. A longer agreement is looked for on the chain of the
// longest prefix that it has: every position that agrees with the searched
// one in that many bytes lies on it, and the last match found is itself on
// it, so the walk goes on from there. The longer the prefix, the fewer
// positions that agree in fewer bytes than wanted are walked past.
// Positions on a chain are checked byte by byte, so hash collisions cost
// time and never change a result.
//
// ChainMatchFinder's windows hold at most kLargestChainWindow positions, so
// the chains make do with 16-bit fields, which keeps what a walk reads in
// the nearest caches. A link is the distance back to the older position
// less one, modulo 65536: 0xFFFF, 65536 back, is out of every window and
// ends a walk. A head holds the low 16 bits of its newest position, a
// stamp: seen from a later position q it names the nearest position before
// q with those bits. When the head's position has left the window that way
// (or the head was never written), the stamp can name a position of another
// hash, and its chain is walked in vain: every position on it lacks the
// bytes of the hash, so none agrees in enough bytes to count.
//
// WideChainMatchFinder takes windows of up to kLargestWideChainWindow
// positions, where the chains can be cheaper than the trees (small files at
// the levels of large windows, and the windows of levels 5 and 6 on data
// where their walks cost less). Its links have a 17th bit, kept four to a
// byte beside the key table, and its heads hold whole positions, one head
// for every two window positions or more.
//
// Memory: the key table of kKeyCount entries (with the links' 17th bits
// after it, one byte per two window positions), and four links and up to
// four heads per window position, all from the caller and zero-filled,
// which reads as empty. A position's links lie in its window slot, its low
// bits, which is reused once the position has left the window; a position
// outside the window is recognised by the position alone and ends a walk.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "codec/encode/search/match_finder.h"
#include "codec/format/block_format.h"

namespace zeltra::encode {

// The largest window searched along 16-bit chains, and along chains with
// 17-bit links.
inline constexpr std::uint32_t kLargestChainWindow = 1u << 15;
inline constexpr std::uint32_t kLargestWideChainWindow = 1u << 17;

// kWide: 17-bit links and whole positions in the heads (WideChainMatchFinder).
template <bool kWide>
class BasicChainMatchFinder : public WindowSlots {
public:
    using Head = std::conditional_t<kWide, std::uint32_t, std::uint16_t>;

    // Whether the finder takes a window: a power of two (a position's slot
    // is then its low bits) or the whole input (its slot is then the
    // position), of 1 to kLargestChainWindow positions (ChainMatchFinder)
    // or more than that and at most kLargestWideChainWindow
    // (WideChainMatchFinder).
    static bool fits(std::uint32_t window, std::uint32_t size) {
        const bool slots = (window & (window - 1)) == 0 || window >= size;
        if (kWide) return window > kLargestChainWindow && window <= kLargestWideChainWindow && slots;
        return window <= kLargestChainWindow && slots;
    }

    // Bytes after the key table's kKeyCount entries that the finder uses:
    // the links' 17th bits.
    static std::uint32_t bytes_after_keys(std::uint32_t window) {
        return kWide ? (window + 1) / 2 : 0;
    }

    // A window that fits(); keys holds kKeyCount entries and
    // bytes_after_keys(window) bytes, links 4 * window entries and heads
    // 8 * window bytes, of which each chain takes the largest power of two
    // up to window entries (up to half the window with whole positions).
    BasicChainMatchFinder(const std::uint8_t* input, std::uint32_t size, std::uint32_t window,
                          std::uint32_t* keys, std::uint16_t* links, Head* heads)
        : WindowSlots(input, size, window),
          newest_of_key_(keys),
          link_bits_(reinterpret_cast<std::uint8_t*>(keys + kKeyCount)),
          slot_mask_((window & (window - 1)) == 0 ? window - 1 : ~std::uint32_t{0}),
          head_shift_(32 - head_bits(window)) {
        for (std::uint32_t chain = 0; chain < kChainCount; ++chain) {
            links_[chain] = links + std::uint64_t{chain} * window;
            heads_[chain] = heads + (std::uint64_t{chain} << head_bits(window));
        }
    }

    // Adds q, the position after the last one inserted (0 first; q + 1 < size).
    void insert(std::uint32_t q) { insert_through(q, q); }

    // Adds first to last, first being the position after the last one
    // inserted; last + 1 < size. Inline: it runs at nearly every position.
    void insert_through(std::uint32_t first, std::uint32_t last) {
        // The tables' addresses in locals: the stores into the tables would
        // otherwise have them loaded again at every position.
        const std::uint8_t* const input = input_;
        std::uint32_t* const keys = newest_of_key_;
        std::uint16_t* const links[kChainCount] = {links_[0], links_[1], links_[2], links_[3]};
        Head* const heads[kChainCount] = {heads_[0], heads_[1], heads_[2], heads_[3]};
        const std::uint32_t slot_mask = slot_mask_;
        const std::uint32_t head_shift = head_shift_;
        std::uint32_t q = first;
        for (; q <= last && size_ - q >= kLongestPrefix; ++q) {
            const std::uint64_t bytes = load_le64(input + q);
            const std::uint64_t more = load_le64(input + q + 8);
            take_key_place(keys, static_cast<std::uint32_t>(bytes & 0xFFFF), q);
            const std::uint32_t slot = q & slot_mask;
            std::uint32_t high_bits =
                link(k3Bytes, links[k3Bytes], heads[k3Bytes], head_shift, slot, bytes & 0xFFFFFF, q);
            high_bits |=
                link(k4Bytes, links[k4Bytes], heads[k4Bytes], head_shift, slot, bytes & 0xFFFFFFFF, q);
            high_bits |= link(k8Bytes, links[k8Bytes], heads[k8Bytes], head_shift, slot, bytes, q);
            high_bits |= link(k16Bytes, links[k16Bytes], heads[k16Bytes], head_shift, slot,
                              bytes ^ (more * kSecondWordFactor), q);
            set_high_bits(slot, high_bits);
        }
        if (q != first) advance_through(first, q - 1);
        for (; q <= last; ++q) {
            advance_to(q);
            insert_near_end(q, q & slot_mask);
        }
    }

    // Finds the matches of the position inserted last that agree in at
    // least shortest (2 to kLazyKeyLength) bytes: those of MatchFinder's
    // matches() that are that long, with kLazyKeyLength as its key length.
    void find_matches(std::uint32_t shortest);

    const FoundMatch* matches() const { return matches_; }
    std::uint32_t match_count() const { return match_count_; }

    // The nearest older position that agrees with position (in the window)
    // in kShortPrefixLength bytes, as a link; kNoLink when the window has none.
    std::uint32_t next_short_prefix(std::uint32_t position) const {
        return next_agreeing(k4Bytes, position, kShortPrefixLength);
    }

    // The same for kLazyKeyLength bytes, which position must have.
    std::uint32_t next_key(std::uint32_t position) const {
        return next_agreeing(k16Bytes, position, kLazyKeyLength);
    }

    std::uint32_t key_length() const { return kLazyKeyLength; }

    // How many chain positions the searches so far have looked at: what
    // they cost, as the lazy compressor measures it.
    std::uint64_t positions_walked() const { return positions_walked_; }

private:
    // The chains, by the prefix whose hash they share.
    enum Chain : std::uint32_t { k3Bytes, k4Bytes, k8Bytes, k16Bytes, kChainCount };
    static constexpr std::uint32_t kLongestPrefix = 16;
    static constexpr std::uint64_t kHashFactor = 0x9E3779B97F4A7C15u;
    static constexpr std::uint64_t kSecondWordFactor = 0xC2B2AE3D27D4EB4Fu;

    // The link of a position that joins no chain, and the largest that the
    // links hold: 65536 (2^17) back, out of every window.
    static constexpr std::uint32_t kNoDistance = kWide ? 0x1FFFF : 0xFFFF;

    static std::uint64_t load_le64(const std::uint8_t* p) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        std::uint64_t value;
        std::memcpy(&value, p, 8);
        return value;
#else
        return std::uint64_t{format::load_le32(p)} | std::uint64_t{format::load_le32(p + 4)} << 32;
#endif
    }

    // The prefix length of each chain.
    static constexpr std::uint32_t kPrefixLengths[kChainCount] = {3, 4, 8, kLongestPrefix};

    // The chain of the longest prefix of at most length bytes (3 or more).
    static Chain chain_for(std::uint32_t length) {
        if (length >= 16) return k16Bytes;
        if (length >= 8) return k8Bytes;
        return length >= 4 ? k4Bytes : k3Bytes;
    }

    // log2 of the heads of each chain: as many as window positions, or half
    // as many whole positions, in 8 bytes per window position for all four.
    static std::uint32_t head_bits(std::uint32_t window) {
        const std::uint32_t heads = kWide ? window / 2 : window;
        std::uint32_t bits = 0;
        while ((std::uint32_t{2} << bits) <= heads) ++bits;
        return bits;
    }

    // Puts q in the key table keys, keeping the link to its nearest match.
    void take_key_place(std::uint32_t* keys, std::uint32_t key, std::uint32_t q) {
        nearest_of_newest_ = keys[key];
        keys[key] = q + 1;
    }

    // Puts q at the head of a chain, the one of a prefix's hash, linking it
    // to the old head. Returns the link's 17th bit (kWide) at the chain's
    // place among the slot's high bits.
    static std::uint32_t link(Chain chain, std::uint16_t* links, Head* heads,
                              std::uint32_t head_shift, std::uint32_t slot, std::uint64_t prefix,
                              std::uint32_t q) {
        // The hash's top bits; two shifts, as one head takes none of them.
        Head& head = heads[(prefix * kHashFactor) >> 32 >> head_shift];
        // A wide head never written names position 0, as from position 0 on.
        std::uint32_t distance = q - 1 - head;
        if (kWide && distance > kNoDistance) distance = kNoDistance;
        head = static_cast<Head>(q);
        return set_link(chain, links, slot, distance);
    }

    // Stores the low 16 bits of a link's distance less one (at most
    // kNoDistance) in slot; returns its 17th bit as link() does.
    static std::uint32_t set_link(Chain chain, std::uint16_t* links, std::uint32_t slot,
                                  std::uint32_t distance) {
        links[slot] = static_cast<std::uint16_t>(distance);
        return kWide ? (distance >> 16) << chain : 0;
    }

    // Stores the 17th bits of a slot's four links (kWide), all at once:
    // four stores into the same byte would each wait on the one before.
    void set_high_bits(std::uint32_t slot, std::uint32_t high_bits) {
        if (!kWide) return;
        std::uint8_t& bits = link_bits_[slot >> 1];
        const std::uint32_t shift = (slot & 1) * kChainCount;
        bits = static_cast<std::uint8_t>((bits & ~(0xFu << shift)) | high_bits << shift);
    }

    // insert() for the positions with fewer than kLongestPrefix bytes left.
    void insert_near_end(std::uint32_t q, std::uint32_t slot);

    // The older position that position (in the window) links to along a
    // chain; it may be outside the window, even below 0 (wrapped).
    std::uint32_t older(Chain chain, std::uint32_t position) const {
        const std::uint32_t slot = position & slot_mask_;
        std::uint32_t distance = links_[chain][slot];
        if (kWide) {
            const std::uint32_t bit = (slot & 1) * kChainCount + chain;
            distance |= (std::uint32_t{link_bits_[slot >> 1]} >> bit & 1) << 16;
        }
        return position - 1 - distance;
    }

    // Whether a position that older() gave is in the window.
    bool in_window(std::uint32_t position) const { return newest_ - position < window_; }

    std::uint32_t next_agreeing(Chain chain, std::uint32_t position, std::uint32_t length) const;

    std::uint32_t* newest_of_key_;
    std::uint8_t* link_bits_;  // the links' 17th bits (kWide), four slots' to a byte
    std::uint32_t nearest_of_newest_ = kNoLink;  // the newest position's nearest match
    std::uint32_t slot_mask_;
    std::uint32_t head_shift_;
    std::uint16_t* links_[kChainCount];
    Head* heads_[kChainCount];
    std::uint32_t match_count_ = 0;
    // Counted by the walks, which are const to their callers.
    mutable std::uint64_t positions_walked_ = 0;
    FoundMatch matches_[kLazyKeyLength + 1];
};

using ChainMatchFinder = BasicChainMatchFinder<false>;
using WideChainMatchFinder = BasicChainMatchFinder<true>;

}  // namespace zeltra::encode

// Finds the same matches as MatchFinder, by walking chains instead of
// keeping trees: cheaper for small windows, where chains are short and
// most positions are inserted without ever being searched.
//
// The newest position of each two-byte key gives the nearest match: a
// position takes its key's place in the key table when it is inserted, and
// the finder keeps what was there for the search at it. Every
// position links to the nearest older one of the same hash of three bytes
// and of the same hash of four bytes. Inserting a position only links it;
// the walks happen when its matches are asked for. When the nearest match
// agrees in only two bytes, the three-byte chain gives the nearest one that
// agrees in three; longer agreements lie on the four-byte chain. Positions
// on a chain are checked byte by byte, so hash collisions cost time and
// never change a result.
//
// Windows hold at most kLargestChainWindow positions, so the chains make do
// with 16-bit fields, which keeps what a walk reads in the nearest cache. A
// link is the distance back to the older position less one, modulo 65536:
// 0xFFFF, 65536 back, is out of every window and ends a walk. A head holds
// the low 16 bits of its newest position, a stamp: seen from a later
// position q it names the nearest position before q with those bits. When
// the head's position has left the window that way (or the head was never
// written), the stamp can name a position of another hash, and its chain
// is walked in vain: every position on it lacks the bytes of the hash, so
// none agrees in enough bytes to count.
//
// Memory: the key table of kKeyCount entries, and up to four links and
// two heads per window position, all from the caller and zero-filled, which
// reads as empty. The links lie in a ring of a power of two of slots, at
// least the window, so that a position's slot is its low bits; a slot is
// reused once its position has left the window, and a position outside the
// window is recognised by the position alone and ends a walk.
#pragma once

#include <cstdint>

#include "codec/encode/match_finder.h"

namespace zeltra::encode {

// The largest window searched along chains.
inline constexpr std::uint32_t kLargestChainWindow = 1u << 15;

class ChainMatchFinder : public WindowSlots {
public:
    // 1 <= window <= kLargestChainWindow positions; keys holds kKeyCount
    // entries, links 4 * window entries, of which each chain takes the
    // smallest power of two from window on, and heads 4 * window entries,
    // of which each chain takes the largest power of two up to window, at
    // least 2.
    ChainMatchFinder(const std::uint8_t* input, std::uint32_t size, std::uint32_t window,
                     std::uint32_t* keys, std::uint16_t* links, std::uint16_t* heads)
        : WindowSlots(input, size, window),
          newest_of_key_(keys),
          short_links_(links),
          slot_mask_(ring_size(window) - 1),
          long_links_(links + ring_size(window)),
          head_shift_(32 - head_bits(window)),
          short_heads_(heads),
          long_heads_(heads + (std::uint32_t{1} << head_bits(window))) {}

    // Adds q, the position after the last one inserted (0 first; q + 1 < size).
    // Inline: it runs at nearly every position.
    void insert(std::uint32_t q) {
        advance_to(q);
        const std::uint32_t slot = q & slot_mask_;
        const std::uint8_t* here = input_ + q;
        const std::uint32_t bytes_left = size_ - q;
        if (bytes_left >= kShortPrefixLength) {
            const std::uint32_t four_bytes = std::uint32_t{here[0]} | std::uint32_t{here[1]} << 8 |
                                             std::uint32_t{here[2]} << 16 |
                                             std::uint32_t{here[3]} << 24;
            take_key_place(four_bytes & 0xFFFF, q);
            short_links_[slot] = link_to_head(short_heads_[head_of(four_bytes & 0xFFFFFF)], q);
            long_links_[slot] = link_to_head(long_heads_[head_of(four_bytes)], q);
            return;
        }
        take_key_place(key_at(input_, q), q);
        // Positions without the bytes of a hash left join no chain of it;
        // no later position can agree with them in that many bytes.
        long_links_[slot] = kNoDistance;
        short_links_[slot] = kNoDistance;
        if (bytes_left < kTreeHashLength) return;
        const std::uint32_t three_bytes =
            std::uint32_t{here[0]} | std::uint32_t{here[1]} << 8 | std::uint32_t{here[2]} << 16;
        short_links_[slot] = link_to_head(short_heads_[head_of(three_bytes)], q);
    }

    // Finds the matches of the position inserted last that agree in at
    // least shortest (2 to kTreeKeyLength) bytes: those of MatchFinder's
    // matches() that are that long.
    void find_matches(std::uint32_t shortest);

    const FoundMatch* matches() const { return matches_; }
    std::uint32_t match_count() const { return match_count_; }

    // The nearest older position that agrees with position (in the window)
    // in kShortPrefixLength bytes, as a link; kNoLink when the window has none.
    std::uint32_t next_short_prefix(std::uint32_t position) const {
        return next_agreeing(position, kShortPrefixLength);
    }

    // The same for kTreeKeyLength bytes, which position must have.
    std::uint32_t next_key(std::uint32_t position) const {
        return next_agreeing(position, kTreeKeyLength);
    }

private:
    // Puts q in the key table, keeping the link to its nearest match.
    void take_key_place(std::uint32_t key, std::uint32_t q) {
        nearest_of_newest_ = newest_of_key_[key];
        newest_of_key_[key] = q + 1;
    }

    // The link of a position that joins no chain: 65536 back.
    static constexpr std::uint16_t kNoDistance = 0xFFFF;

    // The slots of each chain's links.
    static std::uint32_t ring_size(std::uint32_t window) {
        std::uint32_t size = 1;
        while (size < window) size *= 2;
        return size;
    }

    // log2 of the heads of each chain.
    static std::uint32_t head_bits(std::uint32_t window) {
        std::uint32_t bits = 1;
        while ((std::uint32_t{2} << bits) <= window) ++bits;
        return bits;
    }

    // The head that a chain's hash of some first bytes falls on: the hash's
    // top bits.
    std::uint32_t head_of(std::uint32_t bytes) const { return (bytes * 0x9E3779B1u) >> head_shift_; }

    // Puts q at the head of a chain; returns q's link to the old head.
    static std::uint16_t link_to_head(std::uint16_t& head, std::uint32_t q) {
        const auto link = static_cast<std::uint16_t>(q - 1 - head);
        head = static_cast<std::uint16_t>(q);
        return link;
    }

    // The older position that position (in the window) links to along a
    // chain; it may be outside the window, even below 0 (wrapped).
    std::uint32_t older(const std::uint16_t* links, std::uint32_t position) const {
        return position - 1 - links[position & slot_mask_];
    }

    // Whether a position that older() gave is in the window.
    bool in_window(std::uint32_t position) const { return newest_ - position < window_; }

    std::uint32_t next_agreeing(std::uint32_t position, std::uint32_t length) const;

    std::uint32_t* newest_of_key_;
    std::uint32_t nearest_of_newest_ = kNoLink;  // the newest position's nearest match
    std::uint16_t* short_links_;
    std::uint32_t slot_mask_;
    std::uint16_t* long_links_;
    std::uint32_t head_shift_;
    std::uint16_t* short_heads_;
    std::uint16_t* long_heads_;
    std::uint32_t match_count_ = 0;
    FoundMatch matches_[kTreeKeyLength + 1];
};

}  // namespace zeltra::encode

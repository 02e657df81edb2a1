// Finds the same matches as MatchFinder, by walking chains instead of
// keeping trees: cheaper for small windows, where chains are short and
// most positions are inserted without ever being searched.
//
// The newest position of each two-byte key gives the nearest match; the key
// table learns a position when the next one is inserted. Every
// position links to the nearest older one of the same hash of three bytes
// and of the same hash of four bytes. Inserting a position only links it;
// the walks happen when its matches are asked for. When the nearest match
// agrees in only two bytes, the three-byte chain gives the nearest one that
// agrees in three; longer agreements lie on the four-byte chain. Positions
// on a chain are checked byte by byte, so hash collisions cost time and
// never change a result.
//
// Memory: the key table of kKeyCount entries, one ChainLinks per window
// position and two heads per window position, one for each chain, all
// from the
// caller and zero-filled, which reads as empty. A slot is reused once its
// position leaves the window; a link to a position outside the window is
// recognised by the position alone and ends a walk.
#pragma once

#include <cstdint>

#include "codec/encode/match_finder.h"

namespace zeltra::encode {

struct ChainLinks {
    std::uint32_t short_chain;  // nearest older position of the same three-byte hash
    std::uint32_t long_chain;   // nearest older one of the same four-byte hash
};
static_assert(sizeof(ChainLinks) == 8, "a position's chain links cost 8 bytes");

class ChainMatchFinder : public WindowSlots {
public:
    // window >= 1 positions; keys holds kKeyCount entries, links window
    // entries and heads 2 * window entries, of which each chain takes the
    // largest power of two up to window.
    ChainMatchFinder(const std::uint8_t* input, std::uint32_t size, std::uint32_t window,
                     std::uint32_t* keys, ChainLinks* links, std::uint32_t* heads)
        : WindowSlots(input, size, window),
          newest_of_key_(keys),
          links_(links),
          head_bits_(head_bits(window)),
          short_heads_(heads),
          long_heads_(heads + (std::uint32_t{1} << head_bits_)) {}

    // Adds q, the position after the last one inserted (0 first; q + 1 < size).
    // Inline: it runs at nearly every position.
    void insert(std::uint32_t q) {
        // The key table learns the last position only now: until then it
        // still holds that position's nearest match, which only a search
        // reads.
        if (q != 0) newest_of_key_[key_at(input_, newest_)] = newest_ + 1;
        ChainLinks& self = links_[take_slot(q)];
        const std::uint8_t* here = input_ + q;
        const std::uint32_t bytes_left = size_ - q;
        if (bytes_left >= kShortPrefixLength) {
            const std::uint32_t four_bytes = std::uint32_t{here[0]} | std::uint32_t{here[1]} << 8 |
                                             std::uint32_t{here[2]} << 16 |
                                             std::uint32_t{here[3]} << 24;
            link_to_head(self.short_chain, short_heads_[head_of(four_bytes & 0xFFFFFF)], q);
            link_to_head(self.long_chain, long_heads_[head_of(four_bytes)], q);
            return;
        }
        // Positions without the bytes of a hash left join no chain of it;
        // no later position can agree with them in that many bytes.
        self.long_chain = kNoLink;
        self.short_chain = kNoLink;
        if (bytes_left < kTreeHashLength) return;
        const std::uint32_t three_bytes =
            std::uint32_t{here[0]} | std::uint32_t{here[1]} << 8 | std::uint32_t{here[2]} << 16;
        link_to_head(self.short_chain, short_heads_[head_of(three_bytes)], q);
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
    const ChainLinks& links_of(std::uint32_t position) const { return links_[slot_of(position)]; }

    // log2 of the heads of each chain: the largest power of two up to the
    // window, at least 1.
    static std::uint32_t head_bits(std::uint32_t window) {
        std::uint32_t bits = 0;
        while ((std::uint32_t{2} << bits) <= window) ++bits;
        return bits;
    }

    // The head that a chain's hash of some first bytes falls on: the hash's
    // top head_bits_ bits (none for a single head).
    std::uint32_t head_of(std::uint32_t bytes) const {
        return static_cast<std::uint32_t>(std::uint64_t{bytes * 0x9E3779B1u} << head_bits_ >> 32);
    }

    // Puts q at the head of a chain: its link to the old head.
    static void link_to_head(std::uint32_t& link, std::uint32_t& head, std::uint32_t q) {
        link = head;
        head = q + 1;
    }

    std::uint32_t next_agreeing(std::uint32_t position, std::uint32_t length) const;

    std::uint32_t* newest_of_key_;
    ChainLinks* links_;
    std::uint32_t head_bits_;
    std::uint32_t* short_heads_;
    std::uint32_t* long_heads_;
    std::uint32_t match_count_ = 0;
    FoundMatch matches_[kTreeKeyLength + 1];
};

}  // namespace zeltra::encode

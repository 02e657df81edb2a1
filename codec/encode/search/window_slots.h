// The window that a match finder keeps its positions in. Positions are
// inserted once each, in increasing order from 0, and each gets the next of
// window slots, which are reused once their positions leave the window. A
// link (a position plus one, kNoLink for none) to a position outside the
// window is recognised by the position alone.
#pragma once

#include <cstdint>

namespace zeltra::encode {

// Links hold a position plus one; 0 is none.
inline constexpr std::uint32_t kNoLink = 0;

class WindowSlots {
public:
    // window >= 1 positions.
    WindowSlots(const std::uint8_t* input, std::uint32_t size, std::uint32_t window)
        : input_(input), size_(size), window_(window) {}

    // The position inserted last and the input.
    std::uint32_t newest() const { return newest_; }
    const std::uint8_t* input() const { return input_; }
    std::uint32_t size() const { return size_; }
    std::uint32_t window() const { return window_; }

    // Whether link (to a position before the newest one, or kNoLink) names
    // a position that the window still holds: one compare, as walks end on
    // it at no predictable step.
    bool holds(std::uint32_t link) const { return link >= lowest_link_; }

protected:
    // Makes q the newest position.
    void advance_to(std::uint32_t q) {
        newest_ = q;
        lowest_link_ += q >= window_;
    }

    // advance_to() for each of first to last in turn.
    void advance_through(std::uint32_t first, std::uint32_t last) {
        newest_ = last;
        if (last >= window_) lowest_link_ += last - (first > window_ ? first : window_) + 1;
    }

    // Makes q the newest position and returns its slot.
    std::uint32_t take_slot(std::uint32_t q) {
        advance_to(q);
        const std::uint32_t slot = next_slot_;
        if (slot == 0) lap_start_ = q;
        next_slot_ = slot + 1 == window_ ? 0 : slot + 1;
        return slot;
    }

    // The slot of a position in the window: those from lap_start_ on are in
    // the current round, older ones in the last.
    // Without a branch: walks cross from one round to the other at no
    // predictable step.
    std::uint32_t slot_of(std::uint32_t position) const {
        const std::uint32_t last_round = 0u - std::uint32_t{position < lap_start_};
        return position - lap_start_ + (window_ & last_round);
    }

    const std::uint8_t* input_;
    std::uint32_t size_;
    std::uint32_t window_;
    std::uint32_t newest_ = 0;
    // The link to the oldest position in the window.
    std::uint32_t lowest_link_ = 1;

private:
    std::uint32_t next_slot_ = 0;
    std::uint32_t lap_start_ = 0;  // the position in slot 0 in the current round
};

}  // namespace zeltra::encode

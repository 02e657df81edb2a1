/*
 * Feeds input positions to the reference index in ascending order, each one once, and reads a
 * key's chain back as plain positions.
 */
#include "support/encode_index_fixture.h"

namespace zeltra::test {

// Every insertion empties the slot after the one it fills, so a window of 4 needs 5 slots to keep
// 4 positions.
IndexFixture::IndexFixture(std::uint32_t window)
    : head_(reference::kKeyCount), ring_(window + 1), valid_(window + 1) {
    index.head = head_.data();
    index.ring = ring_.data();
    index.valid = valid_.data();
    index.slot_count = window + 1;
}

void IndexFixture::insert_through(const std::vector<std::uint8_t>& input, std::uint32_t last) {
    for (; next_position_ <= last; ++next_position_) {
        reference::index_insert(index, input.data(), next_position_);
    }
}

std::vector<std::uint32_t> IndexFixture::chain(std::uint32_t key) const {
    std::vector<std::uint32_t> positions;
    for (std::uint32_t link = index.head[key]; link != reference::kNoNode;
         link = index.node(link).older) {
        positions.push_back(index.node(link).position);
    }
    return positions;
}

}  // namespace zeltra::test

/*
 * Sizes the finder's tables from its window, then feeds it positions in order, so that a test can
 * ask for the match choice at the newest one.
 */
#include "support/encode_finder_fixture.h"

#include "codec/encode/lazy/choose_match.h"

namespace zeltra::test {

// keys_ has room for both the key entries and the tree roots, whose number depends on the window.
FinderFixture::FinderFixture(const std::vector<std::uint8_t>& input, std::uint32_t window,
                             std::uint32_t key_length, std::uint32_t tree_depth)
    : keys_(encode::kKeyCount + encode::tree_root_count(window)),
      nodes_(window),
      links_(window),
      finder(input.data(), static_cast<std::uint32_t>(input.size()), window, keys_.data(),
             nodes_.data(), links_.data(), key_length, tree_depth) {}

void FinderFixture::insert_through(std::uint32_t last) {
    // Through 4 and then 6 inserts 0 to 4, then 5 and 6; a last already passed inserts nothing.
    for (; next_position_ <= last; ++next_position_) finder.insert(next_position_);
}

encode::MatchChoice FinderFixture::choose(std::uint32_t limit, std::uint32_t index_width,
                                          std::uint32_t last_offset) const {
    encode::MatchChoice choice;
    encode::choose_match(finder, finder.newest(), limit, index_width, last_offset, encode::kEveryChoice, choice);
    return choice;
}

}  // namespace zeltra::test

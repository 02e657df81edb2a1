// A MatchFinder over test-owned, zero-filled tables.
#pragma once

#include <cstdint>
#include <vector>

#include "codec/encode/lazy/match_choice.h"
#include "codec/encode/search/match_finder.h"

namespace zeltra::test {

class FinderFixture {
    // Declared first: the finder is made over them.
    std::vector<std::uint32_t> keys_;
    std::vector<encode::TreeNode> nodes_;
    std::vector<encode::PrefixLinks> links_;

public:
    FinderFixture(const std::vector<std::uint8_t>& input, std::uint32_t window,
                  std::uint32_t key_length = encode::kLazyKeyLength,
                  std::uint32_t tree_depth = encode::kWholeTree);

    // Inserts the positions from the next one not yet inserted through last.
    void insert_through(std::uint32_t last);

    // choose_match at the position inserted last.
    encode::MatchChoice choose(std::uint32_t limit, std::uint32_t index_width,
                               std::uint32_t last_offset) const;

    encode::MatchFinder finder;

private:
    std::uint32_t next_position_ = 0;
};

}  // namespace zeltra::test

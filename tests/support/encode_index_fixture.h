// A reference MatchIndex over test-owned, zero-filled tables.
#pragma once

#include <cstdint>
#include <vector>

#include "support/encode_reference_search.h"

namespace zeltra::test {

class IndexFixture {
public:
    explicit IndexFixture(std::uint32_t window);

    // Inserts the positions from the next one not yet inserted through last.
    void insert_through(const std::vector<std::uint8_t>& input, std::uint32_t last);

    // The positions of the chain of key, head first.
    std::vector<std::uint32_t> chain(std::uint32_t key) const;

    reference::MatchIndex index{};

private:
    std::vector<std::uint32_t> head_;
    std::vector<reference::MatchNode> ring_;
    std::vector<std::uint8_t> valid_;
    std::uint32_t next_position_ = 0;
};

}  // namespace zeltra::test

// The search that samples trees and chains and keeps the cheaper: the same
// blocks as the trees alone, whichever it keeps.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "codec/encode/lazy/block_compressor.h"
#include "codec/encode/lazy/searches.h"
#include "codec/encode/search/finder_tables.h"
#include "support/encode_host.h"
#include "support/encode_samples.h"

namespace zeltra::encode {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Records that differ only in a counter and a few fields: many positions
// share long prefixes, so the trees grow deep.
Bytes json_rows(std::uint32_t size) {
    std::string text = "[\n";
    for (std::uint32_t id = 0; text.size() < size; ++id) {
        char row[160];
        std::snprintf(row, sizeof row,
                      "  {\"id\": %u, \"code\": \"%c%c%c\", \"scope\": \"%c\", \"kind\": "
                      "\"%s\"},\n",
                      id, 'a' + id / 676 % 26, 'a' + id / 26 % 26, 'a' + id % 26,
                      "ILMS"[id * 7 % 4], id % 5 == 0 ? "living" : "extinct");
        text += row;
    }
    text.resize(size);
    return {text.begin(), text.end()};
}

// Records of one 23-byte tag and 8 random bytes: every search walks a chain
// of all the tags in the window, while the trees stay shallow.
Bytes tagged_noise(std::uint32_t size) {
    static const char kTag[] = "<record kind=\"sample\"> ";
    Bytes out;
    std::uint32_t state = 1;
    while (out.size() < size) {
        out.insert(out.end(), kTag, kTag + sizeof kTag - 1);
        for (int i = 0; i < 8; ++i) {
            state = state * 1103515245u + 12345u;
            out.push_back(static_cast<std::uint8_t>(state >> 24));
        }
    }
    out.resize(size);
    return out;
}

// The block of compress_with over search, into a buffer of size + 4 bytes,
// with the first prefix bytes of input indexed but not coded.
template <class Search>
Bytes compress_over(const Bytes& input, std::uint32_t window, Search& search,
                    std::uint32_t prefix) {
    const auto size = static_cast<std::uint32_t>(input.size());
    Bytes block(input.size() + 4);
    block.resize(
        compress_with(input.data(), size, block.data(), window, search, nullptr, 0, prefix));
    return block;
}

TEST(SwitchingSearch, GivesTheTreesBlockAndKeepsTheCheaperFinder) {
    const struct {
        const char* name;
        Bytes input;
        bool chains;
    } cases[] = {
        {"json rows", json_rows(300000), true},
        {"text", test::make_sample(test::SampleKind::kText, 300000, 3), true},
        {"tagged noise", tagged_noise(300000), false},
    };
    for (const auto& c : cases) {
        const auto size = static_cast<std::uint32_t>(c.input.size());
        for (const std::uint32_t window : {1u << 16, 1u << 17}) {
            ASSERT_TRUE(SwitchingSearch::fits(window, size));
            // A prefix that covers the trees' sample leaves the input to the
            // chains.
            for (const std::uint32_t prefix : {0u, window / 2}) {
                FinderTables tables{};
                ASSERT_TRUE(obtain_finder_tables(test::plain_alloc, window, tables));
                MatchFinder finder(c.input.data(), size, window, tables.keys,
                                   static_cast<TreeNode*>(tables.per_position[0]),
                                   static_cast<PrefixLinks*>(tables.per_position[1]),
                                   kLazyKeyLength);
                TreeSearch trees(finder);
                const Bytes expected = compress_over(c.input, window, trees, prefix);
                clear_finder_tables(window, tables);
                SwitchingSearch switching(tables, c.input.data(), size, window);
                const Bytes block = compress_over(c.input, window, switching, prefix);
                release_finder_tables(test::plain_free, tables);
                ASSERT_FALSE(expected.empty()) << c.name;
                EXPECT_TRUE(block == expected)
                    << c.name << " with window " << window << " and prefix " << prefix;
                EXPECT_EQ(switching.on_chains(), c.chains || prefix != 0)
                    << c.name << " with window " << window << " and prefix " << prefix;
            }
        }
    }
}

}  // namespace
}  // namespace zeltra::encode

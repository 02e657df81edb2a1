#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "support/encode_host.h"
#include "support/encode_samples.h"

namespace zeltra {
namespace {

using test::SampleKind;

// FNV-1a, 64 bits.
std::uint64_t fnv1a(const std::vector<std::uint8_t>& bytes, std::uint64_t hash) {
    for (const std::uint8_t byte : bytes) hash = (hash ^ byte) * 0x100000001B3u;
    return hash;
}

// The block of every input at every level, pinned by its length and by one
// hash over all nine blocks of the input. A change here changes the format's
// output: blocks made before it would no longer be the blocks made after.
TEST(CompressGolden, BlocksOfGeneratedInputsAtEveryLevel) {
    const struct {
        SampleKind kind;
        std::uint32_t size, seed;
        std::uint32_t lengths[9];
        std::uint64_t hash;
    } cases[] = {
        {SampleKind::kMixed, 200000, 11,
         {70546, 69598, 67338, 63386, 60534, 59862, 59138, 59138, 59138}, 0x0415DDF572AF53A2u},
        {SampleKind::kText, 60000, 12,
         {20254, 19786, 19550, 19434, 19346, 19346, 19346, 19346, 19346}, 0x0D5338F46B70768Bu},
        {SampleKind::kRuns, 100000, 13,
         {2410, 2414, 2414, 2430, 2450, 2458, 2458, 2458, 2458}, 0x6D2506F11127F17Bu},
        {SampleKind::kMixed, 50000, 15,
         {19970, 19746, 19630, 17850, 17850, 17850, 17850, 17850, 17850}, 0x3A6516F00E597F5Du},
    };
    for (const auto& c : cases) {
        const std::vector<std::uint8_t> input = test::make_sample(c.kind, c.size, c.seed);
        std::uint64_t hash = 0xCBF29CE484222325u;
        for (std::uint32_t level = 1; level <= 9; ++level) {
            const std::vector<std::uint8_t> block = test::compress(input, 4096u << (level - 1));
            EXPECT_EQ(block.size(), c.lengths[level - 1])
                << test::sample_name(c.kind) << " at level " << level;
            hash = fnv1a(block, hash);
        }
        EXPECT_EQ(hash, c.hash) << test::sample_name(c.kind) << std::hex << " hash 0x" << hash;
    }
}

}  // namespace
}  // namespace zeltra

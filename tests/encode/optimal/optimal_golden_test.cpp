#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "codec/zeltra.h"
#include "support/encode_samples.h"

namespace zeltra {
namespace {

using test::SampleKind;

// FNV-1a, 64 bits.
std::uint64_t fnv1a(const std::vector<std::uint8_t>& bytes, std::uint64_t hash) {
    for (const std::uint8_t byte : bytes) hash = (hash ^ byte) * 0x100000001B3u;
    return hash;
}

// The block of every input at levels 10 to 12, pinned by its length and by
// one hash over the three blocks of the input. These levels may change their
// blocks where the parse gets better or faster; such a change updates the
// figures here in a commit of its own.
TEST(OptimalGolden, BlocksOfGeneratedInputsAtLevelsTenToTwelve) {
    const struct {
        SampleKind kind;
        std::uint32_t size, seed;
        std::uint32_t lengths[3];
        std::uint64_t hash;
    } cases[] = {
        {SampleKind::kMixed, 200000, 11, {57966, 57966, 57834}, 0x23D72854BEA8A0F4u},
        {SampleKind::kText, 60000, 12, {17798, 17798, 17718}, 0x4F6063793AE9CC74u},
        {SampleKind::kRuns, 100000, 13, {2962, 2426, 2386}, 0xC4CE427588488FE8u},
        {SampleKind::kPeriodic, 150000, 14, {1066, 1066, 1066}, 0xFC398BD005EB201Fu},
    };
    for (const auto& c : cases) {
        const std::vector<std::uint8_t> input = test::make_sample(c.kind, c.size, c.seed);
        const auto size = static_cast<std::uint32_t>(input.size());
        std::uint64_t hash = 0xCBF29CE484222325u;
        for (std::uint32_t level = 10; level <= 12; ++level) {
            std::vector<std::uint8_t> block(get_needed_buffer_size(size));
            block.resize(compress_level(input.data(), size, block.data(), static_cast<int>(level)));
            EXPECT_EQ(block.size(), c.lengths[level - 10])
                << test::sample_name(c.kind) << " at level " << level;
            hash = fnv1a(block, hash);
        }
        EXPECT_EQ(hash, c.hash) << test::sample_name(c.kind) << std::hex << " hash 0x" << hash;
    }
}

}  // namespace
}  // namespace zeltra

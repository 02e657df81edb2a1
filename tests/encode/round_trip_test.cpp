/*
 * Compresses generated samples at the windows of levels 1 to 9 and checks that each decoder in
 * kAllDecoders gives the input back. The shared helper returns false without a failure when no
 * block was made, so each test decides for itself whether that is acceptable. One test crosses
 * kinds, sizes and levels, one takes a few large inputs, and one goes through each length from 6
 * to 64.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "codec/zeltra.h"
#include "support/decode_harness.h"
#include "support/encode_host.h"
#include "support/encode_samples.h"

namespace zeltra {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::SampleKind;

// Doubles with each level, from 4096 at level 1 to 4096 << 8 = 1 MiB at level 9. The level must be
// at least 1, or the shift count would wrap.
std::uint32_t window_of_level(std::uint32_t level) { return 4096u << (level - 1); }

// Compresses input and checks that every decoder gives it back. Returns
// whether compress_block made a block at all.
bool round_trips(const Bytes& input, std::uint32_t window, const std::string& what) {
    const Bytes block = test::compress(input, window);
    if (block.empty()) return false;
    // A block may exceed its input by up to 4 bytes.
    EXPECT_LE(block.size(), input.size() + 4) << what;
    for (const testing::Decoder decoder : testing::kAllDecoders) {
        const testing::Decoded decoded = testing::decode_with(decoder, block, input.size());
        EXPECT_EQ(decoded.result, input.size()) << what << ", " << testing::decoder_name(decoder);
        EXPECT_TRUE(decoded.output == input) << what << ", " << testing::decoder_name(decoder);
    }
    return true;
}

TEST(CompressRoundTrip, EveryKindAndSizeAtEveryLevel) {
    const std::uint32_t sizes[] = {6, 7, 10, 19, 100, 257, 1023, 1025, 5000, 20000};
    for (std::uint32_t level = 1; level <= 9; ++level) {
        for (const SampleKind kind : test::kAllSampleKinds) {
            for (const std::uint32_t size : sizes) {
                const Bytes input = test::make_sample(kind, size, level * 31 + size);
                const std::string what = std::string(test::sample_name(kind)) + " of " +
                                         std::to_string(size) + " at level " +
                                         std::to_string(level);
                const bool made = round_trips(input, window_of_level(level), what);
                // Short inputs, noise and mixed data may fail to shrink, so a block is demanded
                // only of the other kinds from 1000 bytes on.
                if (size >= 1000 && kind != SampleKind::kNoise && kind != SampleKind::kMixed) {
                    EXPECT_TRUE(made) << what;
                }
            }
        }
    }
}

TEST(CompressRoundTrip, LargeInputsAtLowLevels) {
    // Far matches, both index width changes and many raw runs.
    const struct {
        SampleKind kind;
        std::uint32_t size, level;
    } cases[] = {
        {SampleKind::kMixed, 2000000, 1},
        {SampleKind::kText, 500000, 2},
        {SampleKind::kRuns, 1000000, 3},
        {SampleKind::kMixed, 300000, 6},
    };
    for (const auto& c : cases) {
        const Bytes input = test::make_sample(c.kind, c.size, c.size);
        const std::string what =
            std::string(test::sample_name(c.kind)) + " at level " + std::to_string(c.level);
        EXPECT_TRUE(round_trips(input, window_of_level(c.level), what)) << what;
    }
}

TEST(CompressRoundTrip, ShortInputsOfEveryLength) {
    // The shortest blocks: around the sizes where the stream first fits.
    for (std::uint32_t size = 6; size <= 64; ++size) {
        for (const SampleKind kind : {SampleKind::kRuns, SampleKind::kPeriodic}) {
            // The result is ignored, because no block is a valid answer at these lengths.
            round_trips(test::make_sample(kind, size, size), 4096,
                        std::string(test::sample_name(kind)) + " of " + std::to_string(size));
        }
        round_trips(Bytes(size, 0), 4096, "zeros of " + std::to_string(size));
    }
}

}  // namespace
}  // namespace zeltra

// Generated inputs for compressor tests, the same bytes on every platform.
#pragma once

#include <cstdint>
#include <vector>

namespace zeltra::test {

enum class SampleKind {
    kText,      // words and punctuation from a small vocabulary, printable
    kRuns,      // runs of one byte value, of many lengths
    kPeriodic,  // a short pattern repeated, with rare changes
    kMixed,     // stretches of the others and of noise long enough for raw runs
    kNoise,     // uniformly random bytes
};

inline constexpr SampleKind kAllSampleKinds[] = {SampleKind::kText, SampleKind::kRuns,
                                                 SampleKind::kPeriodic, SampleKind::kMixed,
                                                 SampleKind::kNoise};

const char* sample_name(SampleKind kind);

std::vector<std::uint8_t> make_sample(SampleKind kind, std::uint32_t size, std::uint32_t seed);

}  // namespace zeltra::test

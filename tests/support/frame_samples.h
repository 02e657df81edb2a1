// Contents and options for the frame tests: text that compresses, noise that
// does not, and zeltra_frame_options from their main fields.
#pragma once

#include <zeltra_frame.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace zeltra::frame_test {

inline std::vector<std::uint8_t> sample(std::size_t n) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t line = 0; bytes.size() < n; ++line) {
        const std::string text = "line " + std::to_string(line) + ", " + std::to_string(line * 7919 % 1000) + "\n";
        bytes.insert(bytes.end(), text.begin(), text.end());
    }
    bytes.resize(n);
    return bytes;
}

// Keeps the low 8 bits of each generator value; the standard fixes the mt19937 sequence, so a seed
// gives the same bytes everywhere.
inline std::vector<std::uint8_t> noise(std::size_t n, unsigned seed = 7) {
    std::mt19937 generator(seed);
    std::vector<std::uint8_t> bytes(n);
    for (auto& byte : bytes) byte = static_cast<std::uint8_t>(generator());
    return bytes;
}

inline zeltra_frame_options options(int level, std::uint32_t block_size, unsigned threads,
                                    std::uint64_t content_size = ZELTRA_CONTENT_SIZE_UNKNOWN) {
    // The defaults must come first: they would overwrite the four fields set below.
    zeltra_frame_options o;
    zeltra_frame_options_default(&o);
    o.level = level;
    o.block_size = block_size;
    o.threads = threads;
    o.content_size = content_size;
    return o;
}

}  // namespace zeltra::frame_test

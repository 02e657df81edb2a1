/*
 * Checks the choice of literal width and base for a stretch of bytes: width 7 with the smallest
 * byte as base when the spread is at most 127, otherwise width 8 with base 0.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "codec/encode/lazy/literal_range.h"

namespace zeltra::encode {
namespace {

struct Pair {
    std::uint32_t width;
    std::uint8_t base;
};

// Starts from width 6 and base 0x55, a pair no answer gives, to show which
// outputs were left alone.
Pair analyze(const std::vector<std::uint8_t>& bytes) {
    Pair pair{6, 0x55};
    // Base and width are passed by reference and serve as both starting values and results, so
    // they must be set before the call.
    analyze_literal_range(bytes.data(), static_cast<std::uint32_t>(bytes.size()), pair.base,
                          pair.width);
    return pair;
}

std::vector<std::uint8_t> bytes_from(std::uint32_t first, std::uint32_t last) {
    std::vector<std::uint8_t> bytes;
    // The counter is wider than a byte, so the loop also ends when last is 0xFF.
    for (std::uint32_t b = first; b <= last; ++b) bytes.push_back(static_cast<std::uint8_t>(b));
    return bytes;
}

TEST(LiteralRange, PicksTheNarrowestPairThatFitsEveryByte) {
    const std::string text = "line one\nends with z";
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        Pair expected;
    } cases[] = {
        {"one byte", {0x41}, {6, 0x55}},
        {"equal bytes", std::vector<std::uint8_t>(1024, 0x99), {6, 0x55}},
        {"spread 127 from 0", {0x00, 0x7F}, {7, 0x00}},
        {"spread 128", {0x00, 0x80}, {8, 0}},
        {"spread 127 at the top", {0xFF, 0x80}, {7, 0x80}},
        {"printable text", bytes_from(0x20, 0x7E), {7, 0x20}},
        {"text with a line feed", {text.begin(), text.end()}, {7, 0x0A}},
        {"every byte value", bytes_from(0x00, 0xFF), {8, 0}},
    };
    for (const auto& c : cases) {
        // In the line feed case the smallest byte is 0x0A and the largest 'z', 0x7A: a spread of
        // 112, so width 7 with base 0x0A.
        const Pair pair = analyze(c.bytes);
        EXPECT_EQ(pair.width, c.expected.width) << c.name;
        EXPECT_EQ(pair.base, c.expected.base) << c.name;
    }
}

}  // namespace
}  // namespace zeltra::encode

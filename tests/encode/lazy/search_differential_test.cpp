// The tree search against the plain reference search: the same choice at
// every position, and the same block for every input, window and checksum
// choice.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "codec/encode/lazy/choose_match.h"
#include "support/encode_finder_fixture.h"
#include "support/encode_host.h"
#include "support/encode_index_fixture.h"
#include "support/encode_printers.h"
#include "support/encode_reference_search.h"
#include "support/encode_samples.h"

namespace zeltra {
namespace {

using Bytes = std::vector<std::uint8_t>;
using encode::MatchChoice;

// 32-bit numbers from a fixed seed.
class Random {
public:
    explicit Random(std::uint32_t seed) : engine_(seed) {}
    std::uint32_t operator()() { return static_cast<std::uint32_t>(engine_()); }

private:
    std::mt19937 engine_;
};

// Service log lines: a timestamp that counts up and a few varying fields.
Bytes log_lines(std::uint32_t size, Random& random) {
    static const char* const kLevels[] = {"INFO", "INFO", "INFO", "WARN", "DEBUG", "ERROR"};
    static const char* const kPaths[] = {"/api/v1/items", "/api/v1/users", "/health",
                                         "/api/v2/orders", "/static/app.js"};
    std::string text;
    std::uint32_t millis = 0;
    while (text.size() < size) {
        millis += random() % 900;
        char line[160];
        std::snprintf(line, sizeof line,
                      "2026-12-22T06:%02u:%02u.%03uZ %s web-%u request id=%08x path=%s status=%u "
                      "took=%ums\n",
                      millis / 60000 % 60, millis / 1000 % 60, millis % 1000,
                      kLevels[random() % 6], random() % 4, static_cast<unsigned>(random()),
                      kPaths[random() % 5], random() % 8 == 0 ? 404u : 200u, random() % 300);
        text += line;
    }
    text.resize(size);
    return {text.begin(), text.end()};
}

// Fixed-width records: a counting id, fields from small sets, zero padding.
Bytes table_rows(std::uint32_t size, Random& random) {
    Bytes out;
    for (std::uint32_t id = 0; out.size() < size; ++id) {
        const std::uint8_t record[16] = {static_cast<std::uint8_t>(id),
                                         static_cast<std::uint8_t>(id >> 8),
                                         0,
                                         0,
                                         static_cast<std::uint8_t>(random() % 3),
                                         0,
                                         static_cast<std::uint8_t>(random() % 200),
                                         0,
                                         1,
                                         0,
                                         0,
                                         0,
                                         static_cast<std::uint8_t>(random() % 2 * 0x80),
                                         0x3F,
                                         0,
                                         0};
        out.insert(out.end(), record, record + 16);
    }
    out.resize(size);
    return out;
}

// A random pattern of period bytes repeated, with a byte changed now and then.
Bytes periodic(std::uint32_t size, std::uint32_t period, Random& random) {
    Bytes pattern(period);
    for (auto& byte : pattern) byte = static_cast<std::uint8_t>(random() % 6);
    Bytes out(size);
    for (std::uint32_t i = 0; i < size; ++i) {
        if (random() % 97 == 0) pattern[random() % period] = static_cast<std::uint8_t>(random());
        out[i] = pattern[i % period];
    }
    return out;
}

// Phrases of a small dictionary, and at many places a stretch copied from a
// few offsets around a band start and from an offset nearer than it, each
// copy ending in a byte of its own: equal lengths on both sides of the band
// start, repeated offsets, and candidates right at the window's edge when
// the window is a band start.
Bytes band_sites(std::uint32_t size, Random& random) {
    std::vector<Bytes> phrases(300);
    for (auto& phrase : phrases) {
        phrase.resize(4 + random() % 24);
        for (auto& byte : phrase) byte = static_cast<std::uint8_t>(random());
    }
    Bytes out;
    while (out.size() < size) {
        const Bytes& phrase = phrases[random() % phrases.size()];
        out.insert(out.end(), phrase.begin(), phrase.end());
    }
    out.resize(size);
    // The lengths whose code a band start's larger bias shortens.
    static const std::uint32_t kStarts[] = {639, 14335, 65536};
    static const std::uint32_t kLengths[3][4] = {{4, 8, 16, 32}, {5, 9, 17, 33}, {6, 10, 18, 34}};
    for (std::uint32_t site = 0; site < size / 200; ++site) {
        const std::uint32_t band = random() % 3;
        const std::uint32_t start = kStarts[band];
        const std::uint32_t s = start + 64 + random() % (size - start - 128);
        const std::uint32_t length =
            random() % 2 == 0 ? kLengths[band][random() % 4] : 3 + random() % 38;
        // Nearer copies mostly in the same offset class as the band start.
        const std::uint32_t offsets[] = {start - 1 - random() % (start / 8), start - 1 + random() % 3,
                                         start + random() % 40, 1 + random() % (start - 1),
                                         start - 2 + random() % 5};
        for (const std::uint32_t offset : offsets) {
            if (offset > s) continue;
            for (std::uint32_t i = 0; i < length; ++i) out[s - offset + i] = out[s + i];
            out[s - offset + length] = static_cast<std::uint8_t>(out[s + length] + 1 + random() % 255);
        }
    }
    return out;
}

struct Input {
    std::string name;
    Bytes bytes;
};

std::vector<Input> inputs() {
    using test::SampleKind;
    Random random(2026);
    std::vector<Input> list;
    for (const SampleKind kind : test::kAllSampleKinds) {
        list.push_back({test::sample_name(kind), test::make_sample(kind, 30000, 7)});
    }
    list.push_back({"log", log_lines(40000, random)});
    list.push_back({"table", table_rows(30000, random)});
    for (const std::uint32_t period : {2u, 3u, 5u, 16u, 64u, 127u, 128u, 255u, 300u}) {
        list.push_back({"period " + std::to_string(period), periodic(12000, period, random)});
    }
    list.push_back({"band sites", band_sites(140000, random)});
    list.push_back({"runs of zeros", Bytes(5000, 0)});
    return list;
}

// Windows at the edges (the smallest, band starts and their neighbours, the
// input's size and its neighbours) and random ones from 10 to 2^20.
std::vector<std::uint32_t> windows_for(std::uint32_t size, Random& random) {
    std::vector<std::uint32_t> windows = {10,    1024,  1025,     14335,   14336, 65536,
                                          65537, size - 1, size, size + 1, 1u << 20};
    for (int i = 0; i < 3; ++i) windows.push_back(10 + random() % ((1u << 20) - 9));
    windows.push_back(1024 + random() % 16384);
    return windows;
}

TEST(SearchDifferential, SameBlocksAsTheReferenceSearch) {
    Random random(13);
    for (const Input& input : inputs()) {
        const auto size = static_cast<std::uint32_t>(input.bytes.size());
        for (const std::uint32_t window : windows_for(size, random)) {
            const std::uint32_t no_checksum = random() % 2;
            const Bytes expected = reference::compress_reference(input.bytes, window, no_checksum);
            EXPECT_TRUE(test::compress(input.bytes, window, no_checksum) == expected)
                << input.name << " with window " << window;
        }
    }
}

TEST(SearchDifferential, SameChoiceAtEveryPosition) {
    // Limits from 3 to the bytes left, every index width and a last offset
    // that is often one of the recent choices, as in the compressor.
    Random random(8);
    for (const Input& input : inputs()) {
        const auto size = static_cast<std::uint32_t>(input.bytes.size());
        const std::uint32_t window = size > 70000 ? 1u << 20 : 1024 + random() % size;
        const std::uint32_t effective = window < size ? window : size;
        test::IndexFixture index(effective);
        test::FinderFixture tree(input.bytes, effective);
        std::uint32_t last_offset = 1;
        for (std::uint32_t s = 0; s + 3 < size; ++s) {
            index.insert_through(input.bytes, s);
            tree.insert_through(s);
            const std::uint32_t left = size - s;
            const std::uint32_t widest = effective - 1 < left ? effective - 1 : left;
            const std::uint32_t limit = random() % 4 == 0 ? 3 + random() % (widest - 2) : widest;
            if (limit < 3) continue;
            const std::uint32_t index_width = 8 + random() % 3;
            const MatchChoice expected = reference::choose_match(
                index.index, input.bytes.data(), s, limit, index_width, last_offset);
            const MatchChoice choice = tree.choose(limit, index_width, last_offset);
            ASSERT_EQ(choice, expected) << input.name << " at " << s << " with limit " << limit
                                        << ", index width " << index_width
                                        << ", last offset " << last_offset;
            if (expected.offset != 0 && random() % 3 != 0) last_offset = expected.offset;
            if (random() % 50 == 0) last_offset = 1 + random() % (s + 1);
        }
    }
}

}  // namespace
}  // namespace zeltra

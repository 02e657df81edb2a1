// Blocks made with a dictionary: every level, every decoder, copies that
// run from the dictionary into the output, dictionaries longer than the
// window, and the bounded decoder's checks of every reach.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "codec/zeltra.h"
#include "support/encode_host.h"
#include "support/encode_samples.h"
#include "support/encode_token_trace.h"

namespace zeltra {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes sample(test::SampleKind kind, std::uint32_t size, std::uint32_t seed) {
    return test::make_sample(kind, size, seed);
}

Bytes compress_level_with(const Bytes& input, int level, const Bytes& dict) {
    Bytes block(get_needed_buffer_size(static_cast<std::uint32_t>(input.size())));
    block.resize(compress_level_dict(input.data(), static_cast<std::uint32_t>(input.size()),
                                     block.data(), level, dict.data(),
                                     static_cast<std::uint32_t>(dict.size())));
    return block;
}

Bytes compress_block_with(const Bytes& input, std::uint32_t window, const Bytes& dict,
                          std::uint32_t dict_size) {
    Bytes block(get_needed_buffer_size(static_cast<std::uint32_t>(input.size())));
    block.resize(compress_block_dict(input.data(), static_cast<std::uint32_t>(input.size()),
                                     block.data(), window, test::plain_alloc, test::plain_free,
                                     nullptr, 0, dict.data(), dict_size));
    return block;
}

// The bounded decoder with the last dict_size bytes of dict; the result and
// the output.
std::pair<std::uint32_t, Bytes> decode_bounded_with(const Bytes& block, std::uint32_t size,
                                                    const Bytes& dict, std::uint32_t dict_size) {
    Bytes output(size, 0xA5);
    const std::uint32_t result = decompress_bounded_dict(
        block.data(), static_cast<std::uint32_t>(block.size()), output.data(), size,
        dict.data() + (dict.size() - dict_size), dict_size);
    return {result, output};
}

// Decodes with the fast and the small decoder, the dictionary placed just
// before their output, and with the bounded one; expects input from each.
void expect_every_decoder_gives(const Bytes& block, const Bytes& input, const Bytes& dict) {
    const auto size = static_cast<std::uint32_t>(input.size());
    for (const bool small : {false, true}) {
        Bytes buffer = dict;
        buffer.resize(dict.size() + size, 0xA5);
        std::uint8_t* output = buffer.data() + dict.size();
        const std::uint32_t result =
            small ? decompress_small(block.data(), output) : decompress_fast(block.data(), output);
        EXPECT_EQ(result, size) << (small ? "small" : "fast");
        EXPECT_EQ(Bytes(output, output + size), input) << (small ? "small" : "fast");
    }
    const auto [result, output] =
        decode_bounded_with(block, size, dict, static_cast<std::uint32_t>(dict.size()));
    EXPECT_EQ(result, size);
    EXPECT_EQ(output, input);
    EXPECT_EQ(decoded_size_dict(block.data(), static_cast<std::uint32_t>(block.size()),
                                static_cast<std::uint32_t>(dict.size())),
              size);
}

// Messages that share much with their dictionary but lie nowhere in it
// whole: pieces of other samples of the same text.
struct Message {
    Bytes dict;
    Bytes input;
};

Message message_of(test::SampleKind kind, std::uint32_t size, std::uint32_t seed) {
    const Bytes text = sample(kind, 40000, seed);
    Message m;
    m.dict.assign(text.begin(), text.begin() + 30000);
    // Stretches of the dictionary with new bytes between them.
    const Bytes fresh = sample(kind, size, seed + 100);
    for (std::uint32_t at = 0; m.input.size() < size; at += 2000) {
        m.input.insert(m.input.end(), m.dict.begin() + at * 7 % 28000,
                       m.dict.begin() + at * 7 % 28000 + 150);
        m.input.insert(m.input.end(), fresh.begin() + at % (size - 60),
                       fresh.begin() + at % (size - 60) + 60);
    }
    m.input.resize(size);
    return m;
}

TEST(Dictionary, EveryLevelDecodesWithEveryDecoderAndIsSmaller) {
    for (const test::SampleKind kind : {test::SampleKind::kText, test::SampleKind::kMixed}) {
        const Message m = message_of(kind, 1500, 7);
        for (int level = ZELTRA_MIN_LEVEL; level <= ZELTRA_MAX_LEVEL; ++level) {
            SCOPED_TRACE(testing::Message() << test::sample_name(kind) << " level " << level);
            const Bytes with = compress_level_with(m.input, level, m.dict);
            ASSERT_FALSE(with.empty());
            const Bytes without = compress_level_with(m.input, level, Bytes{});
            EXPECT_LT(with.size(), without.size());
            expect_every_decoder_gives(with, m.input, m.dict);
        }
    }
}

TEST(Dictionary, AnEmptyDictionaryIsNone) {
    const Bytes input = sample(test::SampleKind::kText, 20000, 3);
    const Bytes dict = sample(test::SampleKind::kText, 5000, 4);
    for (int level = ZELTRA_MIN_LEVEL; level <= ZELTRA_MAX_LEVEL; ++level) {
        Bytes plain(get_needed_buffer_size(20000));
        plain.resize(compress_level(input.data(), 20000, plain.data(), level));
        Bytes none(get_needed_buffer_size(20000));
        none.resize(compress_level_dict(input.data(), 20000, none.data(), level, dict.data(), 0));
        EXPECT_EQ(none, plain) << level;
        none.assign(get_needed_buffer_size(20000), 0);
        none.resize(compress_level_dict(input.data(), 20000, none.data(), level, nullptr, 500));
        EXPECT_EQ(none, plain) << level;
    }
    EXPECT_EQ(compress_block_with(input, 1u << 16, dict, 0), test::compress(input, 1u << 16));
}

TEST(Dictionary, CopiesRunFromTheDictionaryIntoTheOutput) {
    // The input repeats the dictionary's last 64 bytes: its first copy
    // starts 64 bytes back, in the dictionary, and runs on into the bytes
    // it has just written.
    const Bytes dict = sample(test::SampleKind::kNoise, 3000, 5);
    const Bytes tail(dict.end() - 64, dict.end());
    Bytes input;
    for (int i = 0; i < 10; ++i) input.insert(input.end(), tail.begin(), tail.end());
    for (int level = ZELTRA_MIN_LEVEL; level <= ZELTRA_MAX_LEVEL; ++level) {
        SCOPED_TRACE(level);
        const Bytes block = compress_level_with(input, level, dict);
        ASSERT_FALSE(block.empty());
        bool straddles = false;
        for (const test::Token& token : test::trace_tokens(block)) {
            const bool copy = token.kind == test::TokenKind::kMatch ||
                              token.kind == test::TokenKind::kRepeatMatch;
            if (copy && token.first > token.position &&
                token.first - token.position < token.second) {
                straddles = true;
            }
        }
        EXPECT_TRUE(straddles);
        expect_every_decoder_gives(block, input, dict);
    }
}

TEST(Dictionary, OnlyTheWindowsLastBytesAreReached) {
    // 200 KB of dictionary, of which a level-1 window reaches the last 4 KiB.
    const Bytes dict = sample(test::SampleKind::kText, 200000, 8);
    Bytes input(dict.begin() + 10000, dict.begin() + 12000);
    const Bytes tail_part(dict.end() - 3000, dict.end() - 1000);
    input.insert(input.end(), tail_part.begin(), tail_part.end());
    const auto size = static_cast<std::uint32_t>(input.size());
    for (const std::uint32_t window : {4096u, 1u << 20}) {
        const Bytes block = compress_block_with(input, window, dict,
                                                static_cast<std::uint32_t>(dict.size()));
        ASSERT_FALSE(block.empty());
        expect_every_decoder_gives(block, input, dict);
        // The last window's bytes of the dictionary are all it needs.
        EXPECT_EQ(decode_bounded_with(block, size, dict, window < 200000 ? window : 200000).first,
                  size);
    }
    // The far stretch is found only with the large window.
    EXPECT_LT(compress_block_with(input, 1u << 20, dict, 200000).size() + 500,
              compress_block_with(input, 4096, dict, 200000).size());
}

TEST(Dictionary, TheBoundedDecoderRefusesReachesBeforeTheDictionary) {
    const Message m = message_of(test::SampleKind::kText, 1500, 9);
    const auto size = static_cast<std::uint32_t>(m.input.size());
    const auto dict_size = static_cast<std::uint32_t>(m.dict.size());
    for (const int level : {1, 6, 9, 12}) {
        SCOPED_TRACE(level);
        const Bytes block = compress_level_with(m.input, level, m.dict);
        const auto block_size = static_cast<std::uint32_t>(block.size());
        // The farthest reach into the dictionary, from the tokens.
        std::uint32_t farthest = 0;
        for (const test::Token& token : test::trace_tokens(block)) {
            const bool copy = token.kind == test::TokenKind::kMatch ||
                              token.kind == test::TokenKind::kRepeatMatch ||
                              token.kind == test::TokenKind::kShortMatch ||
                              token.kind == test::TokenKind::kNearByte;
            if (copy && token.first > token.position && token.first - token.position > farthest) {
                farthest = token.first - token.position;
            }
        }
        ASSERT_GT(farthest, 0u);
        EXPECT_EQ(decode_bounded_with(block, size, m.dict, farthest).first, size);
        EXPECT_EQ(decoded_size_dict(block.data(), block_size, farthest), size);
        // One byte fewer, or none, and the block is refused.
        EXPECT_EQ(decode_bounded_with(block, size, m.dict, farthest - 1).first, 0u);
        EXPECT_EQ(decoded_size_dict(block.data(), block_size, farthest - 1), 0xFFFFFFFFu);
        Bytes output(size);
        EXPECT_EQ(decompress_bounded(block.data(), block_size, output.data(), size), 0u);
        EXPECT_EQ(decompress_bounded_dict(block.data(), block_size, output.data(), size, nullptr,
                                          dict_size),
                  0u);
        EXPECT_EQ(decoded_size(block.data(), block_size), 0xFFFFFFFFu);
    }
}

TEST(Dictionary, TheWrongDictionaryFailsTheChecksum) {
    const Message m = message_of(test::SampleKind::kText, 1500, 10);
    const Bytes block = compress_level_with(m.input, 6, m.dict);
    Bytes other = m.dict;
    for (std::size_t i = 0; i < other.size(); i += 7) other[i] ^= 0x20;
    EXPECT_EQ(decode_bounded_with(block, 1500, other, static_cast<std::uint32_t>(other.size()))
                  .first,
              0u);
}

TEST(Dictionary, TakesOneMoreBlockForTheDictionaryAndTheInput) {
    const Message m = message_of(test::SampleKind::kText, 1500, 11);
    Bytes output(get_needed_buffer_size(1500));
    test::reset_host_log();
    ASSERT_NE(compress_block_dict(m.input.data(), 1500, output.data(), 1u << 16,
                                  test::recording_alloc, test::recording_free, nullptr, 0,
                                  m.dict.data(), 30000),
              0u);
    const test::HostLog& log = test::host_log();
    // The tables of a window of the dictionary and the input, as
    // compress_block's (a key table and two of 8 bytes per position), then
    // both in one run.
    ASSERT_EQ(log.requested.size(), 4u);
    EXPECT_EQ(log.requested[1], 31500u * 8);
    EXPECT_EQ(log.requested[2], 31500u * 8);
    EXPECT_EQ(log.requested[3], 31500u);
    EXPECT_LE(log.requested[0] + log.requested[1] + log.requested[2],
              262144u + 17u * (31500 + 1));
    EXPECT_EQ(log.released.size(), 4u);
    // Each refused request fails the call and gives back the others.
    for (std::uint32_t refused = 1; refused <= 4; ++refused) {
        test::reset_host_log(refused);
        EXPECT_EQ(compress_block_dict(m.input.data(), 1500, output.data(), 1u << 16,
                                      test::recording_alloc, test::recording_free, nullptr, 0,
                                      m.dict.data(), 30000),
                  0u);
        EXPECT_EQ(test::host_log().released, test::host_log().obtained) << refused;
    }
}

}  // namespace
}  // namespace zeltra

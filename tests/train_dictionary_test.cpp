// zeltra_train_dictionary: the same dictionary for the same samples, never
// more than the capacity, the most shared bytes last, a dictionary that
// makes small messages smaller, and a clean refusal of what it cannot train
// on.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "codec/format/checksum.h"
#include "codec/zeltra.h"

namespace zeltra {
namespace {

// Small records of the kind a service sends: the same keys in the same
// order, values drawn from a fixed sequence.
struct Messages {
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint32_t> sizes;

    void add(const std::string& message) {
        bytes.insert(bytes.end(), message.begin(), message.end());
        sizes.push_back(static_cast<std::uint32_t>(message.size()));
    }
};

std::string record(std::uint32_t& state) {
    static const char* const kStatus[] = {"active", "suspended", "pending review"};
    static const char* const kRegion[] = {"eu-west-1", "us-east-2", "ap-south-1", "sa-east-1"};
    std::string text;
    for (int line = 0; line < 8; ++line) {
        state = state * 1103515245u + 12345u;
        const std::uint32_t r = state >> 8;
        text += "{\"account_id\": " + std::to_string(r % 100000) + ", \"status\": \"" +
                kStatus[r % 3] + "\", \"region\": \"" + kRegion[(r >> 4) % 4] +
                "\", \"quota_bytes\": " + std::to_string(r % 7919 * 4096) +
                ", \"features\": [\"sync\", \"archive\"]}\n";
    }
    return text;
}

Messages record_messages(std::uint32_t count, std::uint32_t seed) {
    Messages messages;
    for (std::uint32_t i = 0; i < count; ++i) messages.add(record(seed));
    return messages;
}

std::vector<std::uint8_t> train(const Messages& samples, std::uint32_t capacity) {
    std::vector<std::uint8_t> dictionary(capacity);
    const std::uint32_t size = zeltra_train_dictionary(
        dictionary.data(), capacity, samples.bytes.data(), samples.sizes.data(),
        static_cast<std::uint32_t>(samples.sizes.size()));
    dictionary.resize(size);
    return dictionary;
}

// The level 12 block of message, with the dictionary when there is one.
std::uint32_t block_size(const std::string& message, const std::vector<std::uint8_t>& dictionary) {
    std::vector<std::uint8_t> block(zeltra_get_needed_buffer_size(
        static_cast<std::uint32_t>(message.size())));
    return zeltra_compress_level_dict(reinterpret_cast<const std::uint8_t*>(message.data()),
                                      static_cast<std::uint32_t>(message.size()), block.data(), 12,
                                      dictionary.data(),
                                      static_cast<std::uint32_t>(dictionary.size()));
}

// The same on every machine too: the checksums are those of the x86-64
// build, which the cross builds (big-endian and 32-bit among them) match.
TEST(TrainDictionary, SameSamplesSameDictionaryWithinCapacity) {
    const Messages samples = record_messages(200, 1);
    const struct {
        std::uint32_t capacity;
        std::uint32_t checksum;
    } cases[] = {{256, 0x355FB2F1}, {1000, 0xAC223800}, {4096, 0x2F8F9BBF}, {65536, 0xA9316E72}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.capacity);
        const std::vector<std::uint8_t> dictionary = train(samples, c.capacity);
        ASSERT_GT(dictionary.size(), 0u);
        EXPECT_LE(dictionary.size(), c.capacity);
        EXPECT_EQ(train(samples, c.capacity), dictionary);
        EXPECT_EQ(format::block_checksum(dictionary.data(),
                                         static_cast<std::uint32_t>(dictionary.size())),
                  c.checksum);
    }
}

TEST(TrainDictionary, WhatEverySampleHoldsComesLast) {
    const std::string everywhere = "<<header every message carries, word for word>>";
    const std::string sometimes = "[[a trailer that one message in four carries]]";
    Messages samples;
    std::uint32_t state = 7;
    for (int i = 0; i < 64; ++i) {
        std::string message = everywhere + record(state);
        if (i % 4 == 0) message += sometimes;
        samples.add(message);
    }
    const std::vector<std::uint8_t> dictionary = train(samples, 4096);
    const std::string text(dictionary.begin(), dictionary.end());
    const std::size_t header = text.rfind(everywhere);
    ASSERT_NE(header, std::string::npos);
    EXPECT_GT(header + 256, text.size());
    const std::size_t trailer = text.rfind(sometimes);
    if (trailer != std::string::npos) {
        EXPECT_LT(trailer, header);
    }
}

// Messages the trainer never saw, each compressed on its own.
TEST(TrainDictionary, MakesSmallMessagesSmaller) {
    const Messages samples = record_messages(300, 11);
    const std::vector<std::uint8_t> dictionary = train(samples, 16384);
    ASSERT_GT(dictionary.size(), 0u);
    std::uint32_t state = 99;
    std::uint64_t without = 0;
    std::uint64_t with = 0;
    for (int i = 0; i < 20; ++i) {
        const std::string message = record(state);
        without += block_size(message, {});
        with += block_size(message, dictionary);
    }
    EXPECT_LT(with * 10, without * 7) << with << " with, " << without << " without";
}

TEST(TrainDictionary, RefusesWhatItCannotTrainOn) {
    const Messages samples = record_messages(20, 3);
    const Messages one = record_messages(1, 3);
    Messages empty;
    for (int i = 0; i < 10; ++i) empty.add("");
    std::vector<std::uint8_t> dictionary(4096, 0xAA);
    const auto run = [&](const Messages& set, std::uint32_t capacity, std::uint8_t* output) {
        return zeltra_train_dictionary(output, capacity, set.bytes.data(), set.sizes.data(),
                                       static_cast<std::uint32_t>(set.sizes.size()));
    };
    EXPECT_EQ(run(one, 4096, dictionary.data()), 0u);
    EXPECT_EQ(run(empty, 4096, dictionary.data()), 0u);
    EXPECT_EQ(run(samples, ZELTRA_MIN_DICTIONARY_CAPACITY - 1, dictionary.data()), 0u);
    EXPECT_EQ(run(samples, 4096, nullptr), 0u);
    EXPECT_EQ(zeltra_train_dictionary(dictionary.data(), 4096, samples.bytes.data(), nullptr, 20),
              0u);
    EXPECT_EQ(zeltra_train_dictionary(dictionary.data(), 4096, samples.bytes.data(),
                                      samples.sizes.data(), 0),
              0u);
    EXPECT_EQ(dictionary, std::vector<std::uint8_t>(4096, 0xAA));
    // Sizes that add up to 4 GiB and more are refused before anything is read.
    const std::uint32_t huge[] = {0xFFFFFFF0u, 0x20u};
    EXPECT_EQ(zeltra_train_dictionary(dictionary.data(), 4096, samples.bytes.data(), huge, 2), 0u);
}

}  // namespace
}  // namespace zeltra

// What a dictionary is worth: the bits the samples take when each is coded
// on its own with its matches reaching back into the dictionary, estimated
// by a quick greedy parse priced token by token as a decoder reads them.
#pragma once

#include <cstdint>

#include "codec/dictionary/sample_set.h"
#include "codec/encode/optimal/work_memory.h"

namespace zeltra::dictionary {

// A dictionary as the estimate reads it.
struct DictionaryView {
    const std::uint8_t* bytes;
    std::uint32_t size;
    // Per byte, the sample it was taken from: a sample is coded without the
    // bytes taken from itself, as a sample to come would be.
    const std::uint32_t* source;
    // Per byte, where the bits that the matches starting there saved are
    // added up; null when they are not wanted.
    std::uint64_t* saved;
};

class CodedSizeEstimate {
public:
    // Lays out the tables for dictionaries of up to dictionary_capacity bytes
    // and samples of up to largest_sample bytes; over no memory it only adds
    // up their size.
    CodedSizeEstimate(encode::WorkMemory& memory, std::uint32_t dictionary_capacity,
                      std::uint32_t largest_sample);

    // The estimated bits of every stride-th sample (the first, then every
    // stride-th after it), each coded after the dictionary.
    std::uint64_t bits(const DictionaryView& dictionary, const SampleSet& samples,
                       std::uint32_t stride);

private:
    std::uint64_t sample_bits(const DictionaryView& dictionary, std::uint32_t sample,
                              std::uint32_t end);

    std::uint32_t key_at(const std::uint8_t* p) const;

    std::uint32_t capacity_;
    std::uint32_t key_bits_;
    std::uint32_t* head_;             // per 4-byte key, the newest position + 1
    std::uint32_t* dictionary_head_;  // head_ as the dictionary alone leaves it
    std::uint32_t* chain_;            // per position, the previous one of its key + 1
    std::uint8_t* window_;            // the dictionary, then the sample
};

}  // namespace zeltra::dictionary

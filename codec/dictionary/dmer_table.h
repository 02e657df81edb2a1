// The short strings (d-mers) of the samples: each position's d bytes as a
// hashed key, and for every key the number of samples that hold it.
#pragma once

#include <cstdint>

#include "codec/dictionary/sample_set.h"

namespace zeltra::dictionary {

// The key of a position whose d bytes run past the end of its sample.
inline constexpr std::uint32_t kNoKey = 0xFFFFFFFF;

// Bits of a key for samples of total bytes: about two slots per position,
// so that few d-mers share a slot.
std::uint32_t key_bits_for(std::uint32_t total);

// keys[i] for every position i of samples: the hash of its dmer_size bytes
// in table_bits bits, or kNoKey where they leave the sample.
void hash_positions(const SampleSet& samples, std::uint32_t dmer_size, std::uint32_t key_bits,
                    std::uint32_t* keys);

// frequency[key]: the number of samples that hold a d-mer of that key, for
// keys held by at least two samples; 0 for the others, which say nothing
// about samples to come. last_sample is scratch of the same size.
void count_shared_keys(const SampleSet& samples, const std::uint32_t* keys,
                       std::uint32_t key_bits, std::uint32_t* frequency,
                       std::uint32_t* last_sample);

}  // namespace zeltra::dictionary

/*
 * Reduces d-mers to table slots in two passes. The first hashes each position into keys; the
 * second indexes its tables with them, so both need the same key_bits and samples. D-mers that
 * collide are counted as one.
 */
#include "codec/dictionary/dmer_table.h"

#include <cstring>

namespace zeltra::dictionary {

// Stays within 10 to 24 bits: a total of 1000 wants 2000 slots and gets 11 bits, 2048 slots.
std::uint32_t key_bits_for(std::uint32_t total) {
    std::uint32_t bits = 10;
    while (bits < 24 && (std::uint64_t{1} << bits) < std::uint64_t{total} * 2) ++bits;
    return bits;
}

void hash_positions(const SampleSet& samples, std::uint32_t dmer_size, std::uint32_t key_bits,
                    std::uint32_t* keys) {
    std::uint32_t start = 0;
    for (std::uint32_t s = 0; s < samples.count; ++s) {
        const std::uint32_t end = start + samples.sizes[s];
        for (std::uint32_t i = start; i < end; ++i) {
            if (end - i < dmer_size) {
                keys[i] = kNoKey;
                continue;
            }
            // Byte by byte, so that every machine gives the same keys.
            std::uint64_t word = 0;
            for (std::uint32_t j = 0; j < dmer_size; ++j) {
                word |= std::uint64_t{samples.bytes[i + j]} << (8 * j);
            }
            // The product's top bits depend on all of the d-mer's bytes, its low bits only on the
            // first ones.
            keys[i] = static_cast<std::uint32_t>((word * 0x9E3779B97F4A7C15ull) >> (64 - key_bits));
        }
        start = end;
    }
}

void count_shared_keys(const SampleSet& samples, const std::uint32_t* keys,
                       std::uint32_t key_bits, std::uint32_t* frequency,
                       std::uint32_t* last_sample) {
    const std::uint32_t slots = 1u << key_bits;
    std::memset(frequency, 0, sizeof(std::uint32_t) * slots);
    // Every entry becomes 0xFFFFFFFF, which matches no sample index, so sample 0 is counted too.
    std::memset(last_sample, 0xFF, sizeof(std::uint32_t) * slots);
    std::uint32_t start = 0;
    for (std::uint32_t s = 0; s < samples.count; ++s) {
        const std::uint32_t end = start + samples.sizes[s];
        for (std::uint32_t i = start; i < end; ++i) {
            const std::uint32_t key = keys[i];
            // A key found twice in sample 0 and once in sample 1 counts 2, not 3.
            if (key == kNoKey || last_sample[key] == s) continue;
            last_sample[key] = s;
            ++frequency[key];
        }
        start = end;
    }
    for (std::uint32_t key = 0; key < slots; ++key) {
        if (frequency[key] < 2) frequency[key] = 0;
    }
}

}  // namespace zeltra::dictionary

// zeltra_train_dictionary: a dictionary made of the segments the samples
// share most. For each of several segment and d-mer sizes the segments are
// chosen by the samples' shared d-mers, then ordered by the bits their bytes
// save when the samples are coded with them, each sample without the bytes
// taken from itself; the dictionary that codes the samples in the fewest
// bits wins.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "codec/dictionary/coded_size_estimate.h"
#include "codec/dictionary/dmer_table.h"
#include "codec/dictionary/sample_set.h"
#include "codec/dictionary/segment_cover.h"
#include "codec/encode/optimal/work_memory.h"
#include "codec/zeltra.h"

namespace zeltra::dictionary {

namespace {

constexpr CoverParameters kCandidates[] = {
    {256, 6}, {512, 6}, {1024, 6}, {2048, 6}, {256, 8}, {512, 8}, {1024, 8}, {2048, 8},
};
// The estimates code about this many samples, spread over all of them.
constexpr std::uint32_t kJudgedSamples = 256;
constexpr std::uint32_t kLargestTotal = 0x7FFFFFFF;

// Everything a training takes, in one block from malloc.
struct TrainerMemory {
    TrainerMemory(void* memory, const SampleSet& samples, std::uint32_t capacity)
        : layout(memory),
          key_bits(key_bits_for(samples.total)),
          starts(layout.take<std::uint32_t>(std::uint64_t{samples.count} + 1)),
          keys(layout.take<std::uint32_t>(samples.total)),
          shared(layout.take<std::uint32_t>(std::uint64_t{1} << key_bits)),
          frequency(layout.take<std::uint32_t>(std::uint64_t{1} << key_bits)),
          active(layout.take<std::uint32_t>(std::uint64_t{1} << key_bits)),
          segments(layout.take<Segment>(segment_limit(capacity))),
          candidate(layout.take<std::uint8_t>(capacity)),
          source(layout.take<std::uint32_t>(capacity)),
          saved(layout.take<std::uint64_t>(capacity)),
          estimate(layout, capacity, samples.largest) {}

    encode::WorkMemory layout;
    std::uint32_t key_bits;
    std::uint32_t* starts;
    std::uint32_t* keys;
    std::uint32_t* shared;     // count_shared_keys' frequencies
    std::uint32_t* frequency;  // a copy of them, which select_segments consumes
    std::uint32_t* active;
    Segment* segments;
    std::uint8_t* candidate;  // the dictionary being judged
    std::uint32_t* source;    // the sample of each of its bytes
    std::uint64_t* saved;     // the bits its bytes saved
    CodedSizeEstimate estimate;
};

// Gives each segment the bits that the matches starting in it saved, and
// puts the dictionary together again in that order. Returns its size.
std::uint32_t order_by_savings(const SampleSet& samples, Segment* segments,
                               std::uint32_t segment_count, std::uint32_t size,
                               std::uint32_t stride, TrainerMemory& memory) {
    std::memset(memory.saved, 0, sizeof(std::uint64_t) * size);
    memory.estimate.bits(DictionaryView{memory.candidate, size, memory.source, memory.saved},
                         samples, stride);
    std::uint32_t at = 0;
    for (std::uint32_t i = 0; i < segment_count; ++i) {
        const std::uint32_t end = at + segments[i].end - segments[i].begin;
        std::uint64_t saved = 0;
        for (; at < end; ++at) saved += memory.saved[at];
        segments[i].score = saved;
    }
    return assemble_dictionary(samples, segments, segment_count, memory.candidate, memory.source);
}

// The dictionary of one candidate in memory.candidate, from samples whose
// d-mers memory.shared counts; returns its size.
std::uint32_t train(const SampleSet& samples, const CoverParameters& parameters,
                    std::uint32_t capacity, std::uint32_t stride, TrainerMemory& memory) {
    const std::uint64_t slots = std::uint64_t{1} << memory.key_bits;
    std::memcpy(memory.frequency, memory.shared, sizeof(std::uint32_t) * slots);
    std::memset(memory.active, 0, sizeof(std::uint32_t) * slots);
    const std::uint32_t count = select_segments(samples, memory.keys, memory.frequency,
                                                memory.active, parameters, capacity,
                                                memory.segments);
    const std::uint32_t size = assemble_dictionary(samples, memory.segments, count,
                                                   memory.candidate, memory.source);
    return order_by_savings(samples, memory.segments, count, size, stride, memory);
}

// Trains every candidate and keeps in dictionary the one that codes the
// samples in the fewest bits, the first of equals; returns its size.
std::uint32_t train_best(std::uint8_t* dictionary, std::uint32_t capacity,
                         const SampleSet& samples, TrainerMemory& memory) {
    const std::uint32_t stride = std::max(1u, samples.count / kJudgedSamples);
    std::uint64_t best_bits = ~std::uint64_t{0};
    std::uint32_t best_size = 0;
    std::uint32_t counted_dmer_size = 0;
    for (const CoverParameters& parameters : kCandidates) {
        if (parameters.segment_size > capacity) continue;
        if (parameters.dmer_size != counted_dmer_size) {
            hash_positions(samples, parameters.dmer_size, memory.key_bits, memory.keys);
            count_shared_keys(samples, memory.keys, memory.key_bits, memory.shared,
                              memory.frequency);
            counted_dmer_size = parameters.dmer_size;
        }
        const std::uint32_t size = train(samples, parameters, capacity, stride, memory);
        if (size == 0) continue;
        const std::uint64_t bits = memory.estimate.bits(
            DictionaryView{memory.candidate, size, memory.source, nullptr}, samples, stride);
        if (bits < best_bits) {
            best_bits = bits;
            best_size = size;
            std::memcpy(dictionary, memory.candidate, size);
        }
    }
    return best_size;
}

std::uint32_t train_dictionary(std::uint8_t* dictionary, std::uint32_t capacity,
                               SampleSet samples) {
    const std::uint64_t needed = TrainerMemory(nullptr, samples, capacity).layout.used();
    if (needed > SIZE_MAX) return 0;
    void* block = std::malloc(static_cast<std::size_t>(needed));
    if (block == nullptr) return 0;
    TrainerMemory memory(block, samples, capacity);
    memory.starts[0] = 0;
    for (std::uint32_t s = 0; s < samples.count; ++s) {
        memory.starts[s + 1] = memory.starts[s] + samples.sizes[s];
    }
    samples.starts = memory.starts;
    const std::uint32_t size = train_best(dictionary, capacity, samples, memory);
    std::free(block);
    return size;
}

}  // namespace

}  // namespace zeltra::dictionary

extern "C" ZELTRA_API std::uint32_t zeltra_train_dictionary(std::uint8_t* dictionary,
                                                          std::uint32_t capacity,
                                                          const std::uint8_t* samples,
                                                          const std::uint32_t* sample_sizes,
                                                          std::uint32_t count) {
    if (dictionary == nullptr || sample_sizes == nullptr || count < ZELTRA_MIN_TRAINING_SAMPLES ||
        capacity < ZELTRA_MIN_DICTIONARY_CAPACITY) {
        return 0;
    }
    zeltra::dictionary::SampleSet set{samples, sample_sizes, nullptr, count, 0, 0};
    for (std::uint32_t s = 0; s < count; ++s) {
        if (sample_sizes[s] > zeltra::dictionary::kLargestTotal - set.total) return 0;
        set.total += sample_sizes[s];
        if (sample_sizes[s] > set.largest) set.largest = sample_sizes[s];
    }
    if (set.total == 0 || samples == nullptr) return 0;
    return zeltra::dictionary::train_dictionary(dictionary, capacity, set);
}

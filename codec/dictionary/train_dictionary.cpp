// zeltra_train_dictionary: a dictionary made of the segments the samples
// share most. Several segment and d-mer sizes are tried; the winner is the
// one whose dictionary codes the samples set aside in the fewest bits, and
// it is then trained again on every sample.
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
// With this many samples or more, every kHoldOutEvery-th one judges the
// candidates instead of training them.
constexpr std::uint32_t kHoldOutMinimum = 16;
constexpr std::uint32_t kHoldOutEvery = 8;
constexpr std::uint32_t kLargestTotal = 0x7FFFFFFF;

bool held_out(std::uint32_t sample) { return sample % kHoldOutEvery == kHoldOutEvery - 1; }

// Everything a training takes, in one block from malloc.
struct TrainerMemory {
    TrainerMemory(void* memory, const SampleSet& samples, std::uint32_t capacity)
        : layout(memory),
          key_bits(key_bits_for(samples.total)),
          sample_bytes(layout.take<std::uint8_t>(samples.total)),
          sample_sizes(layout.take<std::uint32_t>(samples.count)),
          keys(layout.take<std::uint32_t>(samples.total)),
          shared(layout.take<std::uint32_t>(std::uint64_t{1} << key_bits)),
          frequency(layout.take<std::uint32_t>(std::uint64_t{1} << key_bits)),
          active(layout.take<std::uint32_t>(std::uint64_t{1} << key_bits)),
          segments(layout.take<Segment>(segment_limit(capacity))),
          candidate(layout.take<std::uint8_t>(capacity)),
          estimate(layout, capacity, samples.largest) {}

    encode::WorkMemory layout;
    std::uint32_t key_bits;
    std::uint8_t* sample_bytes;  // the training samples, then those set aside
    std::uint32_t* sample_sizes;
    std::uint32_t* keys;
    std::uint32_t* shared;     // count_shared_keys' frequencies
    std::uint32_t* frequency;  // a copy of them, which select_segments consumes
    std::uint32_t* active;
    Segment* segments;
    std::uint8_t* candidate;
    CodedSizeEstimate estimate;
};

// Samples copied one after another into memory of the trainer's.
struct SampleSink {
    SampleSink(std::uint8_t* bytes, std::uint32_t* sizes)
        : bytes_(bytes), sizes_(sizes), set{bytes, sizes, 0, 0, 0} {}

    void add(const std::uint8_t* sample, std::uint32_t size) {
        std::memcpy(bytes_ + set.total, sample, size);
        sizes_[set.count++] = size;
        set.total += size;
        if (size > set.largest) set.largest = size;
    }

    std::uint8_t* bytes_;
    std::uint32_t* sizes_;
    SampleSet set;
};

// Sorts the samples into those that train (first) and those set aside.
void split_samples(const SampleSet& samples, TrainerMemory& memory, SampleSet& training,
                   SampleSet& judging) {
    std::uint32_t training_count = 0;
    std::uint32_t training_total = 0;
    for (std::uint32_t s = 0; s < samples.count; ++s) {
        if (held_out(s)) continue;
        ++training_count;
        training_total += samples.sizes[s];
    }
    SampleSink train_sink(memory.sample_bytes, memory.sample_sizes);
    SampleSink judge_sink(memory.sample_bytes + training_total,
                          memory.sample_sizes + training_count);
    const std::uint8_t* sample = samples.bytes;
    for (std::uint32_t s = 0; s < samples.count; ++s) {
        (held_out(s) ? judge_sink : train_sink).add(sample, samples.sizes[s]);
        sample += samples.sizes[s];
    }
    training = train_sink.set;
    judging = judge_sink.set;
}

// Hashes the samples' d-mers and counts the samples that share each.
void count_dmers(const SampleSet& samples, std::uint32_t dmer_size, TrainerMemory& memory) {
    hash_positions(samples, dmer_size, memory.key_bits, memory.keys);
    count_shared_keys(samples, memory.keys, memory.key_bits, memory.shared, memory.frequency);
}

// The dictionary of one candidate, trained on samples whose d-mers
// count_dmers has counted; its size.
std::uint32_t train(const SampleSet& samples, const CoverParameters& parameters,
                    std::uint32_t capacity, TrainerMemory& memory, std::uint8_t* dictionary) {
    const std::uint64_t slots = std::uint64_t{1} << memory.key_bits;
    std::memcpy(memory.frequency, memory.shared, sizeof(std::uint32_t) * slots);
    std::memset(memory.active, 0, sizeof(std::uint32_t) * slots);
    const std::uint32_t count = select_segments(samples, memory.keys, memory.frequency,
                                                memory.active, parameters, capacity,
                                                memory.segments);
    return assemble_dictionary(samples, memory.segments, count, dictionary);
}

// The candidate whose dictionary codes the judging samples in the fewest
// bits; the first of equals.
CoverParameters best_parameters(const SampleSet& training, const SampleSet& judging,
                                std::uint32_t capacity, TrainerMemory& memory) {
    CoverParameters best = kCandidates[0];
    std::uint64_t best_bits = ~std::uint64_t{0};
    std::uint32_t counted_dmer_size = 0;
    for (const CoverParameters& parameters : kCandidates) {
        if (parameters.segment_size > capacity) continue;
        if (parameters.dmer_size != counted_dmer_size) {
            count_dmers(training, parameters.dmer_size, memory);
            counted_dmer_size = parameters.dmer_size;
        }
        const std::uint32_t size = train(training, parameters, capacity, memory, memory.candidate);
        const std::uint64_t bits = memory.estimate.bits(memory.candidate, size, judging);
        if (bits < best_bits) {
            best_bits = bits;
            best = parameters;
        }
    }
    return best;
}

std::uint32_t train_dictionary(std::uint8_t* dictionary, std::uint32_t capacity,
                               const SampleSet& samples) {
    const std::uint64_t needed = TrainerMemory(nullptr, samples, capacity).layout.used();
    if (needed > SIZE_MAX) return 0;
    void* block = std::malloc(static_cast<std::size_t>(needed));
    if (block == nullptr) return 0;
    TrainerMemory memory(block, samples, capacity);

    SampleSet training{};
    SampleSet judging{};
    CoverParameters parameters{};
    if (samples.count >= kHoldOutMinimum) {
        split_samples(samples, memory, training, judging);
        parameters = best_parameters(training, judging, capacity, memory);
    } else {
        parameters = best_parameters(samples, samples, capacity, memory);
    }
    count_dmers(samples, parameters.dmer_size, memory);
    const std::uint32_t size = train(samples, parameters, capacity, memory, dictionary);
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
    zeltra::dictionary::SampleSet set{samples, sample_sizes, count, 0, 0};
    for (std::uint32_t s = 0; s < count; ++s) {
        if (sample_sizes[s] > zeltra::dictionary::kLargestTotal - set.total) return 0;
        set.total += sample_sizes[s];
        if (sample_sizes[s] > set.largest) set.largest = sample_sizes[s];
    }
    if (set.total == 0 || samples == nullptr) return 0;
    return zeltra::dictionary::train_dictionary(dictionary, capacity, set);
}

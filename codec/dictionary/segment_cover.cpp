#include "codec/dictionary/segment_cover.h"

#include <algorithm>
#include <cstring>

#include "codec/dictionary/dmer_table.h"

namespace zeltra::dictionary {

namespace {

// Each epoch is visited this many times for a full dictionary, once per
// round; an epoch holds at least kEpochSegments segments' worth of samples.
constexpr std::uint32_t kRounds = 4;
constexpr std::uint32_t kEpochSegments = 10;

// The best window of at most parameters.segment_size bytes in the positions
// [begin, end): the one whose distinct d-mers have the largest frequencies
// summed, cut down to its first and last shared d-mer. The earliest wins a
// tie. Its score is 0 when no position holds a shared d-mer.
Segment best_segment(const std::uint32_t* keys, const std::uint32_t* frequency,
                     std::uint32_t* active, const CoverParameters& parameters,
                     std::uint32_t begin, std::uint32_t end) {
    const std::uint32_t window = parameters.segment_size - parameters.dmer_size + 1;
    Segment best{begin, begin, 0, 0};
    std::uint64_t score = 0;
    std::uint32_t first = begin;
    for (std::uint32_t last = begin; last < end; ++last) {
        const std::uint32_t key = keys[last];
        if (key != kNoKey && active[key]++ == 0) score += frequency[key];
        if (last - first + 1 > window) {
            const std::uint32_t leaving = keys[first++];
            if (leaving != kNoKey && --active[leaving] == 0) score -= frequency[leaving];
        }
        if (score > best.score) best = Segment{first, last + 1, 0, score};
    }
    for (std::uint32_t i = first; i < end; ++i) {
        if (keys[i] != kNoKey) --active[keys[i]];
    }
    if (best.score == 0) return best;
    const auto unshared = [&](std::uint32_t i) { return keys[i] == kNoKey || frequency[keys[i]] == 0; };
    while (unshared(best.begin)) ++best.begin;
    while (unshared(best.end - 1)) --best.end;
    return best;
}

}  // namespace

std::uint32_t segment_limit(std::uint32_t capacity) { return capacity / 4 + 1; }

std::uint32_t select_segments(const SampleSet& samples, const std::uint32_t* keys,
                              std::uint32_t* frequency, std::uint32_t* active,
                              const CoverParameters& parameters, std::uint32_t capacity,
                              Segment* segments) {
    const std::uint32_t k = parameters.segment_size;
    std::uint32_t epochs = std::max(1u, capacity / k / kRounds);
    if (samples.total / epochs < kEpochSegments * k) {
        epochs = std::max(1u, samples.total / (kEpochSegments * k));
    }
    const std::uint32_t epoch_size = samples.total / epochs;
    const std::uint32_t limit = segment_limit(capacity);

    std::uint32_t count = 0;
    std::uint32_t used = 0;
    std::uint32_t fruitless = 0;  // epochs in a row that had nothing left
    for (std::uint32_t epoch = 0; used < capacity && fruitless < epochs && count < limit;
         epoch = (epoch + 1) % epochs) {
        const std::uint32_t begin = epoch * epoch_size;
        const std::uint32_t end = epoch + 1 == epochs ? samples.total : begin + epoch_size;
        Segment segment = best_segment(keys, frequency, active, parameters, begin, end);
        if (segment.score == 0) {
            ++fruitless;
            continue;
        }
        fruitless = 0;
        for (std::uint32_t i = segment.begin; i < segment.end; ++i) {
            if (keys[i] != kNoKey) frequency[keys[i]] = 0;
        }
        // The segment's bytes run to the end of its last d-mer.
        segment.end = std::min(segment.end - 1 + parameters.dmer_size, samples.total);
        segment.end = std::min(segment.end, segment.begin + (capacity - used));
        used += segment.end - segment.begin;
        segment.sample = samples.sample_at(segment.begin);
        segments[count++] = segment;
    }
    return count;
}

std::uint32_t assemble_dictionary(const SampleSet& samples, Segment* segments,
                                  std::uint32_t segment_count, std::uint8_t* dictionary,
                                  std::uint32_t* source) {
    // Lowest score first; of equal scores, the earlier in the samples. No two
    // segments begin at the same position.
    std::sort(segments, segments + segment_count, [](const Segment& a, const Segment& b) {
        return a.score != b.score ? a.score < b.score : a.begin < b.begin;
    });
    std::uint32_t size = 0;
    for (std::uint32_t i = 0; i < segment_count; ++i) {
        const std::uint32_t length = segments[i].end - segments[i].begin;
        std::memcpy(dictionary + size, samples.bytes + segments[i].begin, length);
        // A segment may run on into the samples after its first.
        std::uint32_t sample = segments[i].sample;
        for (std::uint32_t at = segments[i].begin; at < segments[i].end; ++at) {
            while (at >= samples.starts[sample + 1]) ++sample;
            source[size + at - segments[i].begin] = sample;
        }
        size += length;
    }
    return size;
}

}  // namespace zeltra::dictionary

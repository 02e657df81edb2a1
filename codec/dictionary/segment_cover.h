// Chooses the stretches of the samples that a dictionary should hold: the
// segments whose d-mers the most samples share, each d-mer counted once in
// the whole dictionary.
#pragma once

#include <cstdint>

#include "codec/dictionary/sample_set.h"

namespace zeltra::dictionary {

struct CoverParameters {
    std::uint32_t segment_size;  // bytes of a segment at most
    std::uint32_t dmer_size;     // bytes of a d-mer, 4 to 8
};

struct Segment {
    std::uint32_t begin;  // bytes [begin, end) of the samples
    std::uint32_t end;
    std::uint32_t sample;  // the sample that holds begin
    // What it is worth: first the frequencies of the d-mers it was the first
    // to take, then the bits its bytes saved (order_by_savings).
    std::uint64_t score;
};

// The most segments select_segments chooses for a dictionary of capacity
// bytes.
std::uint32_t segment_limit(std::uint32_t capacity);

// Picks segments of at most capacity bytes in all, in the order chosen. The
// samples are cut into epochs; each round takes from every epoch in turn its
// best segment, then zeroes the frequency of the d-mers it holds, so that no
// later segment is scored for them again. Stops when the segments fill the
// capacity or no epoch has a segment left with a shared d-mer. frequency is
// consumed; active (as many slots, all 0) is scratch and left all 0.
std::uint32_t select_segments(const SampleSet& samples, const std::uint32_t* keys,
                              std::uint32_t* frequency, std::uint32_t* active,
                              const CoverParameters& parameters, std::uint32_t capacity,
                              Segment* segments);

// Writes the segments into dictionary, the best scored last (nearest to the
// data, where offsets are cheapest), and beside each byte its sample into
// source; returns the dictionary's size: their lengths summed.
std::uint32_t assemble_dictionary(const SampleSet& samples, Segment* segments,
                                  std::uint32_t segment_count, std::uint8_t* dictionary,
                                  std::uint32_t* source);

}  // namespace zeltra::dictionary

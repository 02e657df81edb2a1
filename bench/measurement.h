// What one codec, level and decoder did with one file, or with all of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/codec.h"
#include "bench/timer.h"

namespace bench {

struct Measurement {
    std::string codec;
    std::string level;
    std::string decoder;
    std::size_t decoder_index = 0;  // the codec's first decoder repeats nothing of the compression
    std::uint64_t original_bytes = 0;
    std::uint64_t compressed_bytes = 0;  // a stored file counts with its original size
    std::uint64_t stored_files = 0;      // files the codec left stored: it could not make them smaller
    std::uint64_t decoded_bytes = 0;     // the output that decompress_seconds covers
    double compress_seconds = 0;
    double decompress_seconds = 0;

    // Adds other's sizes and times to this, for a total over files.
    void add(const Measurement& other);

    double ratio() const;
    double compress_mb_per_second() const;
    double decompress_mb_per_second() const;  // 0 when nothing was decoded
};

// A decoder that failed or gave other bytes than the input.
class VerificationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Compresses input with codec once for the timer's settings, then decodes
// the result with each of its decoders and checks every byte. Returns one
// Measurement per decoder. Throws VerificationError on a mismatch.
std::vector<Measurement> measure(Codec& codec, const std::vector<std::uint8_t>& input,
                                 const std::string& file, const TimerSettings& timer);

}  // namespace bench

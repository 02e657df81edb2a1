/*
 * Turns codec calls into checked, timed figures. measure compresses first, and time_checked_decode
 * then feeds the resulting block to the codec's decoders in turn. A compressed size of 0 means
 * stored, and such input is not decoded at all. Rows keep raw byte counts and seconds, and ratios
 * and speeds are worked out on request, so rows can be summed with add first.
 */
#include "bench/measurement.h"

#include <algorithm>

namespace bench {
namespace {

constexpr double kBytesPerMegabyte = 1e6;

// An empty level or decoder name drops its part; with both present the label reads like "zeltra 6
// (fast)".
std::string codec_label(const Codec& codec, const std::string& decoder) {
    std::string label = codec.name();
    if (!codec.level().empty()) label += " " + codec.level();
    if (!decoder.empty()) label += " (" + decoder + ")";
    return label;
}

// Times one decoder on block and checks that its output is input, byte for
// byte. The output starts as the complement of the input, so that every
// byte the decoder leaves unwritten differs.
double time_checked_decode(Codec& codec, std::size_t decoder, const std::vector<std::uint8_t>& block,
                           const std::vector<std::uint8_t>& input, const std::string& file,
                           const TimerSettings& timer) {
    std::vector<std::uint8_t> output(input.size());
    std::transform(input.begin(), input.end(), output.begin(),
                   [](std::uint8_t byte) { return static_cast<std::uint8_t>(~byte); });
    std::size_t written = 0;
    // The checks stay outside the timed call, so they add nothing to the seconds. They see what
    // the last call left in written and output.
    const double seconds = fastest_seconds_per_call(
        [&] { written = codec.decompress(decoder, block.data(), block.size(), output.data(), output.size()); },
        timer);
    const std::string who = codec_label(codec, codec.decoder_names()[decoder]) + " on " + file;
    // A decoder that reports failure as 0 is caught here, provided that input is not empty.
    if (written != input.size()) {
        throw VerificationError(who + ": decoded " + std::to_string(written) + " bytes, not " +
                                std::to_string(input.size()));
    }
    const auto mismatch = std::mismatch(input.begin(), input.end(), output.begin());
    if (mismatch.first != input.end()) {
        throw VerificationError(who + ": decoded bytes differ from the input at offset " +
                                std::to_string(mismatch.first - input.begin()));
    }
    return seconds;
}

}  // namespace

// Summing seconds rather than averaging speeds weighs files by their time: 1 MB in 0.01 s plus 9
// MB in 0.03 s gives 250 MB/s, not the 200 between 100 and 300. The names stay as they are, so
// both rows must describe the same codec, level and decoder.
void Measurement::add(const Measurement& other) {
    original_bytes += other.original_bytes;
    compressed_bytes += other.compressed_bytes;
    stored_files += other.stored_files;
    decoded_bytes += other.decoded_bytes;
    compress_seconds += other.compress_seconds;
    decompress_seconds += other.decompress_seconds;
}

// Smaller is better: 25 bytes from 100 give 0.25. original_bytes must not be 0.
double Measurement::ratio() const {
    return static_cast<double>(compressed_bytes) / static_cast<double>(original_bytes);
}

double Measurement::compress_mb_per_second() const {
    return static_cast<double>(original_bytes) / kBytesPerMegabyte / compress_seconds;
}

double Measurement::decompress_mb_per_second() const {
    // When every file was stored, the division would be 0 by 0.
    if (decoded_bytes == 0) return 0;
    return static_cast<double>(decoded_bytes) / kBytesPerMegabyte / decompress_seconds;
}

std::vector<Measurement> measure(Codec& codec, const std::vector<std::uint8_t>& input,
                                 const std::string& file, const TimerSettings& timer) {
    std::vector<std::uint8_t> block(codec.max_compressed_size(input.size()));
    std::size_t block_size = 0;
    const double compress_seconds = fastest_seconds_per_call(
        [&] { block_size = codec.compress(input.data(), input.size(), block.data(), block.size()); },
        timer);
    const bool stored = block_size == 0;
    // Cuts the worst-case buffer down to the bytes written, since decompress is given block.size()
    // as the length of the compressed data.
    block.resize(block_size);

    std::vector<Measurement> measurements;
    const std::vector<std::string> decoders = codec.decoder_names();
    for (std::size_t decoder = 0; decoder < decoders.size(); ++decoder) {
        Measurement measurement;
        measurement.codec = codec.name();
        measurement.level = codec.level();
        measurement.decoder = decoders[decoder];
        measurement.decoder_index = decoder;
        measurement.original_bytes = input.size();
        measurement.compressed_bytes = stored ? input.size() : block_size;
        measurement.stored_files = stored ? 1 : 0;
        // Compression is timed once for all decoders, so their rows share its time.
        measurement.compress_seconds = compress_seconds;
        if (!stored) {
            measurement.decompress_seconds = time_checked_decode(codec, decoder, block, input, file, timer);
            measurement.decoded_bytes = input.size();
        }
        measurements.push_back(measurement);
    }
    return measurements;
}

}  // namespace bench

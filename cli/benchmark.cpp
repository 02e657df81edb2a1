/*
 * Measures how fast one input compresses and decompresses in memory at each level of a range, and
 * prints a line per level. The input is read whole first, so file access stays out of the timings.
 * For each level, the compression runs are timed and leave their frame in a shared buffer, which
 * the decompression runs then decode. The result is compared with the input before the line is
 * printed. Errors from the frame functions become exceptions, which end the benchmark at that
 * level.
 */
#include "cli/benchmark.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

#include "cli/fd_stream.h"
#include "frame/zeltra_frame.h"

namespace zeltra::cli {
namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

// Passes a good result through, so a call can be wrapped where its value is used.
std::size_t checked(std::size_t code) {
    if (zeltra_is_error(code)) throw std::runtime_error(zeltra_error_string(code));
    return code;
}

// Calls step until it returns 0. A step that finds out full and writes
// nothing would go on for ever: the buffer is smaller than the frame
// functions promise.
template <typename Step>
void run_to_end(const zeltra_out_buffer& out, const Step& step) {
    for (;;) {
        const std::size_t written = out.pos;
        if (checked(step()) == 0) return;
        if (out.pos == written && out.pos == out.size) throw std::runtime_error("benchmark: output buffer too small");
    }
}

// Lets unique_ptr release the encoder also when checked or run_to_end throws.
struct FreeEncoder {
    void operator()(zeltra_encoder* encoder) const { zeltra_encoder_free(encoder); }
};
struct FreeDecoder {
    void operator()(zeltra_decoder* decoder) const { zeltra_decoder_free(decoder); }
};

// Compresses content into frame, which has zeltra_frame_bound bytes; returns
// the frame's length.
std::size_t compress(const zeltra_frame_options& settings, const Bytes& content, Bytes& frame) {
    const std::unique_ptr<zeltra_encoder, FreeEncoder> encoder(zeltra_encoder_create(&settings));
    if (!encoder) throw std::bad_alloc();
    zeltra_out_buffer out{frame.data(), frame.size(), 0};
    zeltra_in_buffer in{content.data(), content.size(), 0};
    // All the input is offered from the first call on, so every step already asks for the end of
    // the frame; repeats only let the encoder finish.
    run_to_end(out, [&] { return zeltra_encoder_compress(encoder.get(), &out, &in, ZELTRA_END); });
    return out.pos;
}

// Needs content to have exactly the original size already, since that size is the output limit and
// also what the decoded length is checked against.
void decompress(const Options& options, const Bytes& frame, std::size_t frame_size, Bytes& content) {
    const std::unique_ptr<zeltra_decoder, FreeDecoder> decoder(zeltra_decoder_create(options.threads, 0));
    if (!decoder) throw std::bad_alloc();
    checked(zeltra_decoder_set_memory_limit(decoder.get(), options.memory_limit));
    zeltra_out_buffer out{content.data(), content.size(), 0};
    zeltra_in_buffer in{frame.data(), frame_size, 0};
    // Once every byte is in, a null input says so.
    run_to_end(out, [&] { return zeltra_decoder_decompress(decoder.get(), &out, in.pos < in.size ? &in : nullptr); });
    if (out.pos != out.size) throw std::runtime_error("benchmark: the frame decoded to fewer bytes");
}

// Runs run until the runs have taken min_seconds (once when 0); returns the
// seconds of the fastest.
template <typename Run>
double fastest_run(unsigned min_seconds, const Run& run) {
    const Clock::time_point start = Clock::now();
    double fastest = 0;
    for (bool first = true;; first = false) {
        const Clock::time_point before = Clock::now();
        run();
        const Clock::time_point after = Clock::now();
        const double seconds = std::chrono::duration<double>(after - before).count();
        fastest = first ? seconds : std::min(fastest, seconds);
        // Tests the total time, not the fastest run: with 3 seconds and runs of 1.2, it stops
        // after the third, at 3.6.
        if (after - start >= std::chrono::seconds(min_seconds)) return fastest;
    }
}

double megabytes_per_second(std::size_t bytes, double seconds) {
    // The floor of a nanosecond keeps a run too short for the clock from dividing by zero.
    return static_cast<double>(bytes) / 1e6 / std::max(seconds, 1e-9);
}

}  // namespace

void benchmark_input(const Options& options, InputFile& input) {
    const Bytes content = read_whole(input);
    zeltra_frame_options settings;
    zeltra_frame_options_default(&settings);
    settings.block_size = options.block_size;
    settings.threads = options.threads;
    settings.content_size = content.size();
    // Allocated once for all levels, outside the timings; the encoder or decoder, however, is
    // created within each timed run.
    Bytes frame(checked(zeltra_frame_bound(content.size(), options.block_size)));
    Bytes decoded(content.size());
    const BenchmarkRange& range = options.benchmark;
    for (int level = range.first; level <= range.last; ++level) {
        settings.level = level;
        std::size_t frame_size = 0;
        const double compress_seconds =
            fastest_run(range.min_seconds, [&] { frame_size = compress(settings, content, frame); });
        const double decompress_seconds =
            fastest_run(range.min_seconds, [&] { decompress(options, frame, frame_size, decoded); });
        // Checks what the last timed run left behind, outside the timing so that the comparison
        // does not slow the figure.
        if (decoded != content) {
            throw std::runtime_error("benchmark: level " + std::to_string(level) + " decoded to different bytes");
        }
        // The ratio is original to compressed size: 1,000,000 bytes in a frame of 250,000 print as
        // x4.000.
        std::printf("%2d#%-17s :%10zu ->%10zu (x%.3f), %6.1f MB/s, %6.1f MB/s\n", level, input.name().c_str(),
                    content.size(), frame_size, static_cast<double>(content.size()) / static_cast<double>(frame_size),
                    megabytes_per_second(content.size(), compress_seconds),
                    megabytes_per_second(content.size(), decompress_seconds));
        std::fflush(stdout);
        // Clears this level's output; otherwise the next level's comparison could pass on bytes
        // left over from this one.
        std::fill(decoded.begin(), decoded.end(), std::uint8_t{0});
    }
}

}  // namespace zeltra::cli

// zeltra_sweep: compresses real files at every level and decodes each block
// back with every decoder. Levels 10 to 12 are taken straight from the
// optimal compressor, before the check that would hide a fault of its parser
// behind level 9's block, so that every such fault is counted here.
//
//   zeltra_sweep [--levels A-B] [--max-bytes N] [--jobs N] [FILE...]
//
// With no FILE, the paths come from standard input, one a line. Prints one
// line per failure and ends with "N passed, N failed" over files x levels.
#include <getopt.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "codec/encode/optimal/optimal_compressor.h"
#include "codec/zeltra.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Settings {
    int first_level = ZELTRA_MIN_LEVEL;
    int last_level = ZELTRA_MAX_LEVEL;
    std::size_t max_bytes = 0;  // 0: whole files
    unsigned jobs = 0;          // 0: one per processor
};

// Only compress_optimal is given this pair; compress_level is called without callbacks.
void* heap_alloc(std::uint32_t n) { return std::malloc(n); }

bool heap_free(void* pointer) {
    std::free(pointer);
    return true;
}

// Reads at most max_bytes of the file, or all of it for 0. False when the file can't be opened, a
// read breaks, or the data is too long for the codec's 32-bit sizes.
bool read_file(const std::string& path, std::size_t max_bytes, Bytes* data) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    data->clear();
    char chunk[1 << 16];
    while (file && (max_bytes == 0 || data->size() < max_bytes)) {
        file.read(chunk, sizeof chunk);
        // The last read usually comes up short and sets the fail state, yet gcount still tells how
        // many bytes arrived, so they are kept before the loop tests the stream.
        data->insert(data->end(), chunk, chunk + file.gcount());
    }
    // Reading goes by chunks of 65536 bytes and can overshoot: a limit of 100000 reads up to
    // 131072 and is trimmed here.
    if (max_bytes != 0 && data->size() > max_bytes) data->resize(max_bytes);
    // Reaching the end sets eof and fail but not bad, so a normal end counts as success. The size
    // bound lets compress_at narrow the size to 32 bits without loss.
    return !file.bad() && data->size() <= 0xFFFFFFF0u;
}

std::uint32_t compress_at(const Bytes& input, int level, Bytes* block) {
    const auto size = static_cast<std::uint32_t>(input.size());
    block->assign(zeltra::get_needed_buffer_size(size), 0);
    if (level >= static_cast<int>(zeltra::encode::kFirstOptimalLevel)) {
        return zeltra::encode::compress_optimal(input.data(), size, block->data(),
                                                static_cast<std::uint32_t>(level), heap_alloc,
                                                heap_free, 0);
    }
    return zeltra::compress_level(input.data(), size, block->data(), level);
}

// The decoder that failed, or null when all gave input back.
const char* failing_decoder(const Bytes& input, int level) {
    Bytes block;
    const std::uint32_t length = compress_at(input, level, &block);
    if (length == 0) return nullptr;  // nothing handed out: the data is kept as it is
    // Must come before the resize, which would otherwise grow the block to the reported length and
    // hide the overrun.
    if (length > block.size()) return "compressor (block beyond its buffer)";
    block.resize(length);
    const auto size = static_cast<std::uint32_t>(input.size());
    Bytes output(size);
    // The bounded decoder goes first because it is told both sizes. The other two get bare
    // pointers, and a block that fails here never reaches them.
    if (zeltra::decompress_bounded(block.data(), length, output.data(), size) != size ||
        output != input) {
        return "decompress_bounded";
    }
    // The output still holds a correct copy from the decoder before; without clearing it, a
    // decoder that wrote nothing but returned the right size would pass.
    output.assign(size, 0);
    if (zeltra::decompress_fast(block.data(), output.data()) != size || output != input) {
        return "decompress_fast";
    }
    output.assign(size, 0);
    if (zeltra::decompress_small(block.data(), output.data()) != size || output != input) {
        return "decompress_small";
    }
    return nullptr;
}

// Leaves optind at the first argument that is not an option, which is where main starts taking
// paths.
bool parse_settings(int argc, char** argv, Settings* settings) {
    static const option long_options[] = {{"levels", required_argument, nullptr, 'l'},
                                          {"max-bytes", required_argument, nullptr, 'm'},
                                          {"jobs", required_argument, nullptr, 'j'},
                                          {nullptr, 0, nullptr, 0}};
    int option_char;
    while ((option_char = getopt_long(argc, argv, "", long_options, nullptr)) != -1) {
        switch (option_char) {
            case 'l':
                // Both numbers must convert, so "9-9" selects one level while "9" alone is
                // refused. Checking the low end, the high end and their order together keeps both
                // within range.
                if (std::sscanf(optarg, "%d-%d", &settings->first_level,
                                &settings->last_level) != 2 ||
                    settings->first_level < ZELTRA_MIN_LEVEL ||
                    settings->last_level > ZELTRA_MAX_LEVEL ||
                    settings->first_level > settings->last_level) {
                    std::fprintf(stderr, "zeltra_sweep: --levels takes A-B within 1-12\n");
                    return false;
                }
                break;
            case 'm':
                settings->max_bytes = std::strtoull(optarg, nullptr, 10);
                break;
            case 'j':
                settings->jobs = static_cast<unsigned>(std::strtoul(optarg, nullptr, 10));
                break;
            // getopt_long has already printed its own message for an unknown option or a missing
            // value.
            default:
                return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Settings settings;
    if (!parse_settings(argc, argv, &settings)) return 2;
    std::vector<std::string> paths(argv + optind, argv + argc);
    if (paths.empty()) {
        for (std::string line; std::getline(std::cin, line);) {
            if (!line.empty()) paths.push_back(line);
        }
    }
    unsigned jobs = settings.jobs != 0 ? settings.jobs : std::thread::hardware_concurrency();
    // hardware_concurrency may return 0 when the count is unknown; with no worker the sweep would
    // test nothing and still exit with 0.
    if (jobs == 0) jobs = 1;

    // The next path to take, shared by all workers. Each increment hands out an index once, so no
    // file is swept twice; a worker stops at its first index past the end. With 3 files and 8
    // workers it finishes at 11.
    std::atomic<std::size_t> next{0};
    std::atomic<unsigned> passed{0}, failed{0};
    std::mutex report;
    // Each worker reuses one input buffer and sweeps all levels of a file before taking another.
    // The counters are atomic, so the mutex is needed only to keep report lines whole.
    const auto work = [&] {
        Bytes input;
        for (std::size_t i; (i = next++) < paths.size();) {
            if (!read_file(paths[i], settings.max_bytes, &input)) {
                const std::lock_guard<std::mutex> lock(report);
                std::fprintf(stderr, "zeltra_sweep: %s: cannot be read; skipped\n",
                             paths[i].c_str());
                // A skipped file counts as neither passed nor failed: 3 files over 12 levels with
                // one unreadable add up to 24.
                continue;
            }
            for (int level = settings.first_level; level <= settings.last_level; ++level) {
                const char* decoder = failing_decoder(input, level);
                if (decoder == nullptr) {
                    ++passed;
                    continue;
                }
                ++failed;
                // Held only to the end of this level's turn, so no worker compresses or decodes
                // while holding it.
                const std::lock_guard<std::mutex> lock(report);
                std::printf("FAILED level %d: %s (%zu bytes): %s\n", level, paths[i].c_str(),
                            input.size(), decoder);
            }
        }
    };
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < jobs; ++t) threads.emplace_back(work);
    // All workers must end before the totals are read, and before the locals they capture by
    // reference go away.
    for (std::thread& thread : threads) thread.join();
    std::printf("sweep: %u passed, %u failed\n", passed.load(), failed.load());
    // Exits with 1 for any failed level; 2 is kept for bad options.
    return failed == 0 ? 0 : 1;
}

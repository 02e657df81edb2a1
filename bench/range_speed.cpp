// zeltra_range_speed: range reads of a .zlt file through zeltra_index beside
// a full decode of the same file in the same run. It loads the index, counts
// the reads of the file it makes, then reads small ranges at random offsets
// (the blocks each decodes, the reads of the file besides the table, the
// time each takes), one large range on one thread and on all, and decodes
// the whole file with zeltra_decoder on all threads.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zeltra_frame.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double milliseconds_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Defaults give 200 ranges of 4096 bytes and one of 64 MiB (67,108,864 bytes); file stays null
// until an argument names it.
struct Settings {
    const char* file = nullptr;
    std::size_t size = 4096;
    int reads = 200;
    std::size_t large = 64u << 20;
};

[[noreturn]] void usage() {
    std::fprintf(stderr, "usage: zeltra_range_speed [--size BYTES] [--reads N] [--large BYTES] FILE.zlt\n");
    std::exit(2);
}

// An option counts only when a value follows it. A trailing "--size" therefore falls through to
// the "--" test and ends in usage(), as do an unknown option and a second file name.
Settings parse(int argc, char** argv) {
    Settings settings;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const bool has_value = i + 1 < argc;
        if (argument == "--size" && has_value) {
            settings.size = std::strtoull(argv[++i], nullptr, 10);
        } else if (argument == "--reads" && has_value) {
            settings.reads = std::atoi(argv[++i]);
        } else if (argument == "--large" && has_value) {
            settings.large = std::strtoull(argv[++i], nullptr, 10);
        } else if (argument.rfind("--", 0) == 0 || settings.file != nullptr) {
            usage();
        } else {
            // Keeps the pointer into argv, which lasts as long as the program, and not one into
            // the loop's temporary string.
            settings.file = argv[i];
        }
    }
    if (settings.file == nullptr) usage();
    return settings;
}

// The file read with pread, counting the reads.
struct CountedFile {
    int fd = -1;
    // Counts calls of read_counted, so a request that pread serves in several parts is still one
    // read.
    std::uint64_t reads = 0;
    std::uint64_t bytes = 0;
};

// The callback that zeltra_index_load is given, with the CountedFile as opaque. It returns the
// bytes it placed in dst: fewer than size means that pread reached the end of the file or failed.
std::size_t read_counted(void* opaque, void* dst, std::size_t size, std::uint64_t offset) {
    CountedFile& file = *static_cast<CountedFile*>(opaque);
    ++file.reads;
    std::size_t done = 0;
    while (done < size) {
        // pread may deliver less than asked, hence the loop. It takes its own offset and leaves
        // the descriptor's position alone, so the indexes and the full decode can share one
        // descriptor.
        const ssize_t n = pread(file.fd, static_cast<char*>(dst) + done, size - done, static_cast<off_t>(offset + done));
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    file.bytes += done;
    return done;
}

// Ends the program with status 1 on an error code; any other result passes through without effect.
void check(std::size_t result, const char* what) {
    if (!zeltra_is_error(result)) return;
    std::fprintf(stderr, "zeltra_range_speed: %s: %s\n", what, zeltra_error_string(result));
    std::exit(1);
}

// Returns a copy of the counters as they stand now, so progress such as blocks_decoded has to be
// fetched again after a read.
zeltra_index_info info_of(const zeltra_index* index) {
    zeltra_index_info info{};
    check(zeltra_index_get_info(index, &info), "info");
    return info;
}

// A whole decode of the file, read in pieces of 1 MiB, on all threads.
double full_decode_ms(int fd, std::uint64_t* content) {
    std::vector<std::uint8_t> in(1u << 20), out(4u << 20);
    zeltra_decoder* const d = zeltra_decoder_create(0, 0);
    // The clock starts once the buffers and the decoder exist, so their creation is left out,
    // while the preads below are part of the time.
    const Clock::time_point start = Clock::now();
    *content = 0;
    // Each call offers the whole output buffer from position 0 and so overwrites the output before
    // it; only the number of bytes is kept. The return value is the decoder's own, which the final
    // loop tests for 0.
    const auto drain = [&](zeltra_in_buffer* input) {
        zeltra_out_buffer output{out.data(), out.size(), 0};
        const std::size_t left = zeltra_decoder_decompress(d, &output, input);
        check(left, "decoding");
        *content += output.pos;
        return left;
    };
    for (std::uint64_t at = 0;;) {
        const ssize_t n = pread(fd, in.data(), in.size(), static_cast<off_t>(at));
        if (n <= 0) break;
        at += static_cast<std::uint64_t>(n);
        // One piece may decode to more than the 4 MiB output buffer holds, so it is offered again
        // until the decoder has taken all of it.
        zeltra_in_buffer input{in.data(), static_cast<std::size_t>(n), 0};
        while (input.pos < input.size) drain(&input);
    }
    // The null input stands for the end of the file; calls go on until the decoder returns 0,
    // collecting output it still holds.
    while (drain(nullptr) != 0) {
    }
    const double ms = milliseconds_since(start);
    zeltra_decoder_free(d);
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    const Settings settings = parse(argc, argv);
    // All indexes below read through this one object, so its counters run on across them and a
    // single range's share has to be taken as a difference.
    CountedFile file;
    file.fd = open(settings.file, O_RDONLY);
    struct stat st;
    if (file.fd < 0 || fstat(file.fd, &st) != 0) {
        std::perror(settings.file);
        return 1;
    }
    zeltra_index* const index = zeltra_index_create();
    Clock::time_point start = Clock::now();
    check(zeltra_index_load(index, read_counted, &file, static_cast<std::uint64_t>(st.st_size)), "loading the index");
    const double load_ms = milliseconds_since(start);
    const zeltra_index_info info = info_of(index);
    std::printf("file: %s, %.1f MB compressed, %.1f MB content, %llu blocks\n", settings.file, st.st_size / 1e6,
                info.content_size / 1e6, static_cast<unsigned long long>(info.blocks));
    // This has to come before any other index is loaded: up to here the counters hold the reads of
    // the first load and nothing else.
    std::printf("index: %s of %llu bytes (%.4f%% of the file), %llu reads of %llu bytes, %.3f ms\n",
                info.table_size != 0 ? "seek table" : "walk", static_cast<unsigned long long>(info.table_size),
                100.0 * static_cast<double>(info.table_size) / static_cast<double>(st.st_size),
                static_cast<unsigned long long>(file.reads), static_cast<unsigned long long>(file.bytes), load_ms);

    // Small ranges at random offsets, each on a fresh index (its load not
    // timed), so that no block kept from the read before serves it.
    std::mt19937_64 random(34);
    std::vector<std::uint8_t> small(settings.size);
    std::vector<double> times;
    std::uint64_t most_blocks = 0, most_reads = 0, blocks = 0, reads = 0;
    // Every pass builds, loads and frees its own index, but only the zeltra_index_read call lies
    // between the two clock readings.
    for (int i = 0; i < settings.reads; ++i) {
        zeltra_index* const fresh = zeltra_index_create();
        check(zeltra_index_load(fresh, read_counted, &file, static_cast<std::uint64_t>(st.st_size)), "loading");
        const std::uint64_t offset = random() % (info.content_size - settings.size);
        // Taken after the load, so that the difference below leaves out the reads that fetched the
        // index.
        const std::uint64_t reads_before = file.reads;
        start = Clock::now();
        check(zeltra_index_read(fresh, small.data(), small.size(), offset), "reading a range");
        times.push_back(milliseconds_since(start));
        const std::uint64_t decoded = info_of(fresh).blocks_decoded;
        most_blocks = std::max(most_blocks, decoded);
        most_reads = std::max(most_reads, file.reads - reads_before);
        blocks += decoded;
        reads += file.reads - reads_before;
        zeltra_index_free(fresh);
    }
    // Sorting puts the slowest time last and the median in the middle; with 200 times, index 100
    // is the upper of the two middle ones.
    std::sort(times.begin(), times.end());
    std::printf("%zu bytes at %d random offsets: median %.3f ms, slowest %.3f ms; blocks decoded %.2f a read "
                "(at most %llu), reads of the file %.2f a read (at most %llu)\n",
                settings.size, settings.reads, times[times.size() / 2], times.back(),
                static_cast<double>(blocks) / settings.reads, static_cast<unsigned long long>(most_blocks),
                static_cast<double>(reads) / settings.reads, static_cast<unsigned long long>(most_reads));

    // One large range, from the middle, on one thread and on all.
    const std::size_t large = static_cast<std::size_t>(std::min<std::uint64_t>(settings.large, info.content_size));
    // Allocated and zeroed before either run, so that neither timing includes it.
    std::vector<std::uint8_t> big(large);
    // A thread count of 0 selects all threads, as the label printed below says.
    for (const unsigned threads : {1u, 0u}) {
        zeltra_index* const fresh = zeltra_index_create();
        check(zeltra_index_set_threads(fresh, threads), "threads");
        check(zeltra_index_load(fresh, read_counted, &file, static_cast<std::uint64_t>(st.st_size)), "loading");
        start = Clock::now();
        // Centres the range: 67,108,864 of 100,000,000 bytes start at 16,445,568. When the range
        // was cut to the whole content, the offset is 0.
        check(zeltra_index_read(fresh, big.data(), big.size(), (info.content_size - large) / 2), "reading a range");
        const double ms = milliseconds_since(start);
        // Bytes / 1e3 / milliseconds equals millions of bytes per second: 67,108,864 bytes in 50
        // ms give 1342 MB/s.
        std::printf("%.1f MB range on %s: %.1f ms, %.0f MB/s\n", large / 1e6, threads == 1 ? "one thread" : "all threads",
                    ms, large / 1e3 / ms);
        zeltra_index_free(fresh);
    }

    std::uint64_t content = 0;
    const double full_ms = full_decode_ms(file.fd, &content);
    std::printf("full decode of the file on all threads: %.1f ms, %.0f MB/s\n", full_ms, content / 1e3 / full_ms);
    zeltra_index_free(index);
    close(file.fd);
    // The exit status tells whether the full decode produced as many bytes as the index reports;
    // the bytes themselves are not compared.
    return content == info.content_size ? 0 : 1;
}

// Feeds arbitrary bytes to decompress_bounded as a block of exactly that
// many bytes; whenever it accepts them (a non-zero result), decodes the same
// bytes with decompress_fast and decompress_small and aborts unless all
// three give the same result and the same output bytes.
//
// Why fast and small are safe to run then: a non-zero bounded result means
// the stream reached its EndMarker reading only words inside the block, and
// every write landed below the result (no checksum) or below
// uncompressed_size (checksum, which capacity then covers). The unbounded
// decoders follow the same tokens, so with output buffers of that many
// bytes they stay inside too; any slip is an ASan report.
//
// Every output buffer is exactly as large as the decoder may use: the last
// bytes of an arena allocated once, the arena's bytes before it poisoned for
// AddressSanitizer, its end the heap block's end. All are filled alike
// beforehand (bytes that no token writes, an offset-0 copy, and a checksum
// over more bytes than were decoded all see that fill).
//
// Run without corpus directories, it seeds itself from fuzz/seeds/decode/
// (next to this file) through -seed_inputs.
#include <dirent.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZELTRA_FUZZ_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ZELTRA_FUZZ_ASAN 1
#endif
#ifdef ZELTRA_FUZZ_ASAN
#include <sanitizer/asan_interface.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "codec/zeltra.h"

namespace {

// Outputs above this size are not tried: the header's size is clamped to it.
// Large enough for offsets of the farthest band (65536 and more).
constexpr std::uint32_t kMaxOutput = 1u << 17;
// Room for decompress_fast's wide copies past the last byte decoded.
constexpr std::uint32_t kArenaSize = kMaxOutput + 16;
constexpr std::uint8_t kFill = 0xA5;

std::uint32_t load_le32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}

// kArenaSize bytes on the heap, handed out as a buffer of the last `size`
// bytes, filled with kFill; everything before it is poisoned.
class Arena {
public:
    Arena() : storage_(new std::uint8_t[kArenaSize]), start_(kArenaSize) {
        poison(0, kArenaSize);
    }

    std::uint8_t* filled(std::uint32_t size) {
        const std::uint32_t start = kArenaSize - size;
        if (start < start_) unpoison(start, start_ - start);
        if (start > start_) poison(start_, start - start_);
        start_ = start;
        std::memset(storage_.get() + start, kFill, size);
        return storage_.get() + start;
    }

private:
    void poison(std::uint32_t at, std::uint32_t n) {
#ifdef ZELTRA_FUZZ_ASAN
        ASAN_POISON_MEMORY_REGION(storage_.get() + at, n);
#else
        (void)at, (void)n;
#endif
    }
    void unpoison(std::uint32_t at, std::uint32_t n) {
#ifdef ZELTRA_FUZZ_ASAN
        ASAN_UNPOISON_MEMORY_REGION(storage_.get() + at, n);
#else
        (void)at, (void)n;
#endif
    }

    std::unique_ptr<std::uint8_t[]> storage_;
    std::uint32_t start_;
};

Arena arenas[4];

[[noreturn]] void disagree(const char* what, std::uint32_t expected, std::uint32_t got) {
    std::fprintf(stderr, "decode_fuzzer: %s: expected %u, got %u\n", what, expected, got);
    std::abort();
}

void expect_same_bytes(const char* what, const std::uint8_t* a, const std::uint8_t* b,
                       std::uint32_t size) {
    if (size != 0 && std::memcmp(a, b, size) != 0) {
        const auto at = static_cast<std::uint32_t>(
            std::mismatch(a, a + size, b).first - a);
        std::fprintf(stderr, "decode_fuzzer: %s: output differs at byte %u\n", what, at);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // With no corpus directory and no seed list given, add the committed seeds.
    bool has_corpus = false;
    for (int i = 1; i < *argc; ++i) {
        const char* arg = (*argv)[i];
        if (arg[0] != '-' || std::strncmp(arg, "-seed_inputs=", 13) == 0) has_corpus = true;
    }
    if (has_corpus) return 0;
    std::string directory = __FILE__;
    directory = directory.substr(0, directory.find_last_of('/') + 1) + "seeds/decode";
    DIR* dir = opendir(directory.c_str());
    if (dir == nullptr) return 0;
    std::string list;
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        list += (list.empty() ? "" : ",") + directory + "/" + entry->d_name;
    }
    closedir(dir);
    if (list.empty()) return 0;
    static std::string flag;
    static std::vector<char*> arguments;
    flag = "-seed_inputs=" + list;
    arguments.assign(*argv, *argv + *argc);
    arguments.push_back(flag.data());
    arguments.push_back(nullptr);
    *argc += 1;
    *argv = arguments.data();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 0xFFFFFFFFu) return 0;
    const auto block_size = static_cast<std::uint32_t>(size);
    const std::uint32_t uncompressed_size = size >= 6 ? load_le32(data + 2) : 0;
    const std::uint32_t checksum = size >= 10 ? load_le32(data + 6) : 0;
    const std::uint32_t capacity = std::min(uncompressed_size, kMaxOutput);

    std::uint8_t* const bounded = arenas[0].filled(capacity);
    const std::uint32_t result = zeltra::decompress_bounded(data, block_size, bounded, capacity);
    if (result == 0) return 0;
    if (result > capacity) disagree("bounded result beyond capacity", capacity, result);

    // The bytes the decoders may touch: the result, or all of
    // uncompressed_size when the checksum covers them.
    const std::uint32_t span = checksum != 0 ? uncompressed_size : result;

    // decompress_fast's wide copies may store up to 15 bytes past the bytes
    // it decodes, within uncompressed_size.
    const std::uint32_t slack = std::min<std::uint32_t>(uncompressed_size - span, 15);
    std::uint8_t* const fast = arenas[1].filled(span + slack);
    const std::uint32_t fast_result = zeltra::decompress_fast(data, fast);
    if (fast_result != result) disagree("decompress_fast result", result, fast_result);
    expect_same_bytes("decompress_fast", bounded, fast, span);

    std::uint8_t* const small = arenas[2].filled(span);
    const std::uint32_t small_result = zeltra::decompress_small(data, small);
    if (small_result != result) disagree("decompress_small result", result, small_result);
    expect_same_bytes("decompress_small", bounded, small, span);

    // The bounded decoder gives the same with a capacity of exactly that
    // span, and refuses one byte less when there is no checksum (the last
    // byte cannot be written; with a checksum, capacity below
    // uncompressed_size is refused outright).
    std::uint8_t* const exact = arenas[3].filled(span);
    const std::uint32_t exact_result = zeltra::decompress_bounded(data, block_size, exact, span);
    if (exact_result != result) disagree("bounded result at exact capacity", result, exact_result);
    expect_same_bytes("bounded at exact capacity", bounded, exact, span);
    if (span != 0) {
        std::uint8_t* const less = arenas[3].filled(span - 1);
        const std::uint32_t less_result = zeltra::decompress_bounded(data, block_size, less, span - 1);
        if (less_result != 0) disagree("bounded result one byte short", 0, less_result);
    }
    return 0;
}

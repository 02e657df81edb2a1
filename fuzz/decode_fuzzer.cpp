// Feeds arbitrary bytes to decompress_bounded as a block of exactly that
// many bytes, twice, into output buffers of two different fills: the two
// results and the bytes decoded must be the same, so any read of a byte the
// decoder did not write is a finding. zeltra_decoded_size must give the same
// count without writing. Whenever the bounded decoder accepts the bytes (a
// non-zero result), decodes them with decompress_fast and decompress_small
// too and aborts unless all three give the same result and output bytes.
//
// Why fast and small are safe to run then: a non-zero bounded result means
// the stream reached its EndMarker reading only words inside the block, and
// every write landed below the result (with a checksum, the result is all
// of uncompressed_size). The unbounded decoders follow the same tokens, so
// with output buffers of that many bytes they stay inside too; any slip is
// an ASan report.
//
// Every output buffer is exactly as large as the decoder may use: the last
// bytes of an arena allocated once, the arena's bytes before it poisoned for
// AddressSanitizer, its end the heap block's end.
//
// The same bytes are then decoded with a dictionary of kDictionarySize
// bytes, which ends where the heap block ends and has poisoned bytes before
// it, so that a reach before its first byte is a finding: the bounded
// decoder must give the same with two fills, and what decoded_size_dict
// counts; a block it accepted without the dictionary it must accept alike;
// and a block it accepts, decompress_fast and decompress_small must decode
// to the same with the dictionary placed just before their output.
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
// The two fills of the bounded decoder's buffers; the unbounded decoders get
// the first.
constexpr std::uint8_t kFill = 0xA5;
constexpr std::uint8_t kOtherFill = 0x5A;
// The dictionary's size: reaches up to the farthest band's offsets.
constexpr std::uint32_t kDictionarySize = 1u << 16;

std::uint32_t load_le32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}

// size bytes on the heap, handed out as a buffer of the last `size`
// bytes, filled with fill; everything before it is poisoned.
class Arena {
public:
    explicit Arena(std::uint32_t size = kArenaSize)
        : storage_(new std::uint8_t[size]), size_(size), start_(size) {
        poison(0, size);
    }

    std::uint8_t* filled(std::uint32_t size, std::uint8_t fill = kFill) {
        const std::uint32_t start = size_ - size;
        if (start < start_) unpoison(start, start_ - start);
        if (start > start_) poison(start_, start - start_);
        start_ = start;
        std::memset(storage_.get() + start, fill, size);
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
    std::uint32_t size_;
    std::uint32_t start_;
};

Arena arenas[5];
// The dictionary, and the dictionary with an output after it.
Arena dictionary_arena(kDictionarySize);
Arena joined_arena(kDictionarySize + kArenaSize);

// The dictionary's bytes: text-like, so that fuzzed matches into it find
// bytes worth copying; the same on every run.
const std::uint8_t* dictionary() {
    static const std::uint8_t* const bytes = [] {
        std::uint8_t* const d = dictionary_arena.filled(kDictionarySize);
        std::uint32_t state = 7;
        for (std::uint32_t i = 0; i < kDictionarySize; ++i) {
            state = state * 1103515245u + 12345u;
            d[i] = static_cast<std::uint8_t>(' ' + (state >> 16) % 64);
        }
        return d;
    }();
    return bytes;
}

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

// The checks with the dictionary; without_result is the bounded decoder's
// result without it.
void check_with_dictionary(const std::uint8_t* data, std::uint32_t block_size, std::uint32_t capacity,
                           std::uint32_t uncompressed_size, std::uint32_t without_result) {
    const std::uint8_t* const dict = dictionary();
    std::uint8_t* const bounded = arenas[0].filled(capacity);
    const std::uint32_t result =
        zeltra::decompress_bounded_dict(data, block_size, bounded, capacity, dict, kDictionarySize);
    std::uint8_t* const other = arenas[4].filled(capacity, kOtherFill);
    const std::uint32_t other_result =
        zeltra::decompress_bounded_dict(data, block_size, other, capacity, dict, kDictionarySize);
    if (other_result != result) disagree("bounded result with a dictionary and another fill", result, other_result);
    expect_same_bytes("bounded with a dictionary and another fill", bounded, other, result);
    if (without_result != 0 && result != without_result) {
        disagree("bounded result with a dictionary of a block valid without", without_result, result);
    }
    const std::uint32_t counted = zeltra::decoded_size_dict(data, block_size, kDictionarySize);
    if (result != 0 && counted != result) disagree("decoded_size_dict of an accepted block", result, counted);
    if (result == 0) return;

    // The unbounded decoders, the dictionary just before their output.
    const std::uint32_t slack = std::min<std::uint32_t>(uncompressed_size - result, 15);
    for (const bool small : {false, true}) {
        std::uint8_t* const joined = joined_arena.filled(kDictionarySize + result + (small ? 0 : slack));
        std::memcpy(joined, dict, kDictionarySize);
        std::uint8_t* const output = joined + kDictionarySize;
        const std::uint32_t got =
            small ? zeltra::decompress_small(data, output) : zeltra::decompress_fast(data, output);
        if (got != result) disagree(small ? "decompress_small with a dictionary" : "decompress_fast with a dictionary",
                                    result, got);
        expect_same_bytes(small ? "decompress_small with a dictionary" : "decompress_fast with a dictionary",
                          bounded, output, result);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 0xFFFFFFFFu) return 0;
    const auto block_size = static_cast<std::uint32_t>(size);
    const std::uint32_t uncompressed_size = size >= 6 ? load_le32(data + 2) : 0;
    const std::uint32_t checksum = size >= 10 ? load_le32(data + 6) : 0;
    const std::uint32_t capacity = std::min(uncompressed_size, kMaxOutput);

    std::uint8_t* const bounded = arenas[0].filled(capacity);
    const std::uint32_t result = zeltra::decompress_bounded(data, block_size, bounded, capacity);
    std::uint8_t* const other = arenas[4].filled(capacity, kOtherFill);
    const std::uint32_t other_result = zeltra::decompress_bounded(data, block_size, other, capacity);
    if (other_result != result) disagree("bounded result with another fill", result, other_result);
    expect_same_bytes("bounded with another fill", bounded, other, result);
    const std::uint32_t counted = zeltra::decoded_size(data, block_size);
    if (result != 0 && counted != result) disagree("decoded_size of an accepted block", result, counted);
    check_with_dictionary(data, block_size, capacity, uncompressed_size, result);
    if (counted == 0xFFFFFFFFu || counted > capacity) {
        if (result != 0) disagree("bounded result of a block decoded_size refuses", 0, result);
        return 0;
    }
    if (result == 0) {
        // Refused for its checksum alone, or an empty stream.
        if (counted != 0 && checksum == 0) disagree("bounded result of a counted block", counted, 0);
        return 0;
    }
    if (result > capacity) disagree("bounded result beyond capacity", capacity, result);
    if (checksum != 0 && result != uncompressed_size) disagree("checksummed result", uncompressed_size, result);

    // decompress_fast's wide copies may store up to 15 bytes past the bytes
    // it decodes, within uncompressed_size.
    const std::uint32_t slack = std::min<std::uint32_t>(uncompressed_size - result, 15);
    std::uint8_t* const fast = arenas[1].filled(result + slack);
    const std::uint32_t fast_result = zeltra::decompress_fast(data, fast);
    if (fast_result != result) disagree("decompress_fast result", result, fast_result);
    expect_same_bytes("decompress_fast", bounded, fast, result);

    std::uint8_t* const small = arenas[2].filled(result);
    const std::uint32_t small_result = zeltra::decompress_small(data, small);
    if (small_result != result) disagree("decompress_small result", result, small_result);
    expect_same_bytes("decompress_small", bounded, small, result);

    // The bounded decoder gives the same with a capacity of exactly the
    // result, and refuses one byte less (the last byte cannot be written;
    // with a checksum, capacity below uncompressed_size is refused outright).
    std::uint8_t* const exact = arenas[3].filled(result);
    const std::uint32_t exact_result = zeltra::decompress_bounded(data, block_size, exact, result);
    if (exact_result != result) disagree("bounded result at exact capacity", result, exact_result);
    expect_same_bytes("bounded at exact capacity", bounded, exact, result);
    std::uint8_t* const less = arenas[3].filled(result - 1);
    const std::uint32_t less_result = zeltra::decompress_bounded(data, block_size, less, result - 1);
    if (less_result != 0) disagree("bounded result one byte short", 0, less_result);
    return 0;
}

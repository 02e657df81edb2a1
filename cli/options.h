// The tool's command line.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "codec/zeltra.h"
#include "frame/dictionary.h"
#include "frame/frame_format.h"
#include "frame/levels.h"

namespace zeltra::cli {

enum class Mode { compress, decompress, test, list, benchmark, train };

inline constexpr std::uint64_t kDefaultMemoryLimit = std::uint64_t{1} << 30;
enum class Progress { automatic, on, off };

inline constexpr char kDefaultSuffix[] = ".zlt";

// What -b measures: every level from first to last, each direction for at
// least min_seconds (one pass when 0).
struct BenchmarkRange {
    int first = frame::kDefaultLevel;
    int last = frame::kDefaultLevel;
    unsigned min_seconds = 1;
};

// -d --range: the content bytes [first, end).
struct ByteRange {
    std::uint64_t first = 0;
    std::uint64_t end = 0;
};

struct Options {
    Mode mode = Mode::compress;
    int level = frame::kDefaultLevel;
    bool to_stdout = false;
    std::optional<std::string> output;
    std::string suffix = kDefaultSuffix;
    bool recursive = false;
    bool remove_inputs = false;
    bool force = false;
    unsigned threads = 0;
    std::uint32_t block_size = frame::kDefaultBlockSize;
    std::uint64_t memory_limit = kDefaultMemoryLimit;  // for decoding; 0: none
    bool seekable = false;  // compressing: a seek table at the end
    bool compact = false;   // compressing: the compact frame for files of up to 65535 bytes
    std::optional<ByteRange> range;
    std::optional<std::string> dictionary;  // -D: the file of a dictionary, both ways
    // Its bytes, read once before the first input (read_dictionary).
    std::shared_ptr<const frame::Dictionary> dictionary_bytes;
    BenchmarkRange benchmark;
    std::uint32_t max_dictionary = ZELTRA_DEFAULT_DICTIONARY_CAPACITY;  // --train
    int verbosity = 1;  // 0 quiet, 1 normal, 2 verbose
    Progress progress = Progress::automatic;
    bool help = false;
    bool version = false;
    std::vector<std::string> files;  // "-" for standard input
};

// Parses argv; invoked as unzeltra, the mode starts as decompress. On a bad
// command line prints the reason to standard error and returns nothing.
std::optional<Options> parse_command_line(int argc, char** argv);

// Parses a block size: a number of bytes with an optional K or M suffix.
std::optional<std::uint32_t> parse_block_size(const std::string& text);

// Parses a memory size: a number of bytes with an optional K, M or G suffix
// (powers of 1024).
std::optional<std::uint64_t> parse_memory_size(const std::string& text);

// The largest dictionary --maxdict asks for.
inline constexpr std::uint32_t kMaxDictionarySize = std::uint32_t{256} << 20;

// Parses --maxdict: a number of bytes with an optional K or M suffix,
// ZELTRA_MIN_DICTIONARY_CAPACITY to kMaxDictionarySize.
std::optional<std::uint32_t> parse_dictionary_size(const std::string& text);

}  // namespace zeltra::cli

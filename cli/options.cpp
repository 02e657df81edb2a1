#include "cli/options.h"

#include <getopt.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zeltra::cli {
namespace {

enum LongOnly { kRemove = 256, kProgress, kNoProgress };

const option kLongOptions[] = {
    {"compress", no_argument, nullptr, 'z'},       {"decompress", no_argument, nullptr, 'd'},
    {"test", no_argument, nullptr, 't'},           {"list", no_argument, nullptr, 'l'},
    {"stdout", no_argument, nullptr, 'c'},         {"output", required_argument, nullptr, 'o'},
    {"keep", no_argument, nullptr, 'k'},           {"rm", no_argument, nullptr, kRemove},
    {"force", no_argument, nullptr, 'f'},          {"threads", required_argument, nullptr, 'T'},
    {"block-size", required_argument, nullptr, 'B'}, {"memory", required_argument, nullptr, 'M'},
    {"quiet", no_argument, nullptr, 'q'},
    {"verbose", no_argument, nullptr, 'v'},        {"progress", no_argument, nullptr, kProgress},
    {"no-progress", no_argument, nullptr, kNoProgress}, {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},        {nullptr, 0, nullptr, 0}};

// '+' stops at the first operand, which the loop below takes itself: getopt
// then never reorders the arguments, and optind moves exactly when an
// argument is used up. ':' tells a missing argument from an unknown option.
const char kShortOptions[] = "+:0123456789zdtlco:kfT:B:M:qvhV";

bool report(const std::string& reason) {
    std::fprintf(stderr, "zeltra: %s\nTry 'zeltra --help' for more information.\n", reason.c_str());
    return false;
}

bool level_is_valid(int level) {
    if (frame::is_valid_level(level)) return true;
    return report("invalid level " + std::to_string(level) + " (" + std::to_string(frame::kMinLevel) + " to " +
                  std::to_string(frame::kMaxLevel) + ")");
}

std::optional<unsigned> parse_threads(const char* text) {
    char* end = nullptr;
    errno = 0;
    const unsigned long value = std::strtoul(text, &end, 10);
    if (*text < '0' || *text > '9' || *end != '\0' || errno != 0 || value > 4096) return std::nullopt;
    return static_cast<unsigned>(value);
}

bool invoked_as_unzeltra(const char* argv0) {
    const char* slash = std::strrchr(argv0, '/');
    return std::strcmp(slash != nullptr ? slash + 1 : argv0, "unzeltra") == 0;
}

}  // namespace

namespace {

// A number of bytes with an optional suffix, K = 2^10 up to the largest
// suffix in suffixes ("KM" or "KMG", either case); nothing above 2^50.
std::optional<std::uint64_t> parse_size(const std::string& text, const char* suffixes) {
    std::size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
    if (digits == 0 || digits > 15) return std::nullopt;
    std::uint64_t value = std::stoull(text.substr(0, digits));
    const std::string suffix = text.substr(digits);
    if (suffix.size() > 1) return std::nullopt;
    int shift = 0;
    if (suffix.size() == 1) {
        const char* const found = std::strchr(suffixes, std::toupper(static_cast<unsigned char>(suffix[0])));
        if (found == nullptr) return std::nullopt;
        shift = 10 * static_cast<int>(found - suffixes + 1);
    }
    if (value > (std::uint64_t{1} << 50) >> shift) return std::nullopt;
    return value << shift;
}

}  // namespace

std::optional<std::uint32_t> parse_block_size(const std::string& text) {
    const std::optional<std::uint64_t> value = parse_size(text, "KM");
    if (!value || *value < frame::kMinBlockSize || *value > frame::kMaxBlockSize) return std::nullopt;
    return static_cast<std::uint32_t>(*value);
}

std::optional<std::uint64_t> parse_memory_size(const std::string& text) { return parse_size(text, "KMG"); }

std::optional<Options> parse_command_line(int argc, char** argv) {
    Options options;
    if (argc > 0 && invoked_as_unzeltra(argv[0])) options.mode = Mode::decompress;
    opterr = 0;
    // Digits in one argument make one level ("-12" is twelve, "-1 -2" is two):
    // a digit that did not end its argument continues the number.
    bool digit_continues = false;
    for (;;) {
        const int index_before = optind;
        const int c = getopt_long(argc, argv, kShortOptions, kLongOptions, nullptr);
        if (c == -1) {
            if (optind >= argc) break;
            if (optind != index_before) {  // "--": the rest are all files
                for (; optind < argc; ++optind) options.files.emplace_back(argv[optind]);
                break;
            }
            options.files.emplace_back(argv[optind++]);
            continue;
        }
        const bool argument_ended = optind != index_before;
        if (c >= '0' && c <= '9') {
            options.level = (digit_continues ? options.level * 10 : 0) + (c - '0');
            digit_continues = !argument_ended;
            if (argument_ended && !level_is_valid(options.level)) return std::nullopt;
            continue;
        }
        if (digit_continues && !level_is_valid(options.level)) return std::nullopt;
        digit_continues = false;
        switch (c) {
        case 'z': options.mode = Mode::compress; break;
        case 'd': options.mode = Mode::decompress; break;
        case 't': options.mode = Mode::test; break;
        case 'l': options.mode = Mode::list; break;
        case 'c': options.to_stdout = true; break;
        case 'o': options.output = optarg; break;
        case 'k': options.remove_inputs = false; break;
        case kRemove: options.remove_inputs = true; break;
        case 'f': options.force = true; break;
        case 'T': {
            const std::optional<unsigned> threads = parse_threads(optarg);
            if (!threads) return report(std::string("invalid thread count '") + optarg + "'"), std::nullopt;
            options.threads = *threads;
            break;
        }
        case 'B': {
            const std::optional<std::uint32_t> size = parse_block_size(optarg);
            if (!size) return report(std::string("invalid block size '") + optarg + "' (64K to 256M)"), std::nullopt;
            options.block_size = *size;
            break;
        }
        case 'M': {
            const std::optional<std::uint64_t> size = parse_memory_size(optarg);
            if (!size) return report(std::string("invalid memory size '") + optarg + "' (bytes, K, M or G; 0 for no limit)"), std::nullopt;
            options.memory_limit = *size;
            break;
        }
        case 'q': options.verbosity = 0; break;
        case 'v': options.verbosity = 2; break;
        case kProgress: options.progress = Progress::on; break;
        case kNoProgress: options.progress = Progress::off; break;
        case 'h': options.help = true; break;
        case 'V': options.version = true; break;
        case ':':
            if (optopt != 0 && optopt < 256) {
                report(std::string("option requires an argument -- '") + static_cast<char>(optopt) + "'");
            } else {
                report(std::string("option '") + argv[optind - 1] + "' requires an argument");
            }
            return std::nullopt;
        default:
            if (optopt != 0 && optopt < 256) {
                report(std::string("invalid option -- '") + static_cast<char>(optopt) + "'");
            } else {
                report(std::string("unrecognized option '") + argv[optind - 1] + "'");
            }
            return std::nullopt;
        }
    }
    if (options.files.empty()) options.files.emplace_back("-");
    if (options.output && options.files.size() > 1) return report("--output takes a single input"), std::nullopt;
    if (options.output && options.to_stdout) return report("--output and --stdout exclude each other"), std::nullopt;
    return options;
}

}  // namespace zeltra::cli

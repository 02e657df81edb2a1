/*
 * Turns argv into an Options value, or prints one reason and returns nothing. A getopt_long loop
 * stores each option as it comes, so a later one overrides an earlier one for the same field, and
 * small parsers check the arguments that are numbers, sizes or ranges. Rules that involve several
 * options wait until the loop ends, since options and files may come in any order. The benchmark
 * levels are settled last, because they fall back on the final level. The loop relies on getopt's
 * global state (optind, optarg, optopt).
 */
#include "cli/options.h"

#include <getopt.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zeltra::cli {
namespace {

// Values start at 256, above the character codes that stand for short options, so one switch can
// serve both kinds.
enum LongOnly { kRemove = 256, kProgress, kNoProgress, kLevel, kFast, kBest, kSeekable, kNoSeekable, kRange,
               kTrain, kMaxDictionary, kCompact };

const option kLongOptions[] = {
    {"compress", no_argument, nullptr, 'z'},       {"decompress", no_argument, nullptr, 'd'},
    {"test", no_argument, nullptr, 't'},           {"list", no_argument, nullptr, 'l'},
    {"stdout", no_argument, nullptr, 'c'},         {"output", required_argument, nullptr, 'o'},
    {"suffix", required_argument, nullptr, 'S'},   {"recursive", no_argument, nullptr, 'r'},
    {"keep", no_argument, nullptr, 'k'},           {"rm", no_argument, nullptr, kRemove},
    {"force", no_argument, nullptr, 'f'},          {"level", required_argument, nullptr, kLevel},
    {"fast", no_argument, nullptr, kFast},         {"best", no_argument, nullptr, kBest},
    {"threads", required_argument, nullptr, 'T'},  {"block-size", required_argument, nullptr, 'B'},
    {"memory", required_argument, nullptr, 'M'},   {"quiet", no_argument, nullptr, 'q'},
    {"verbose", no_argument, nullptr, 'v'},        {"progress", no_argument, nullptr, kProgress},
    {"no-progress", no_argument, nullptr, kNoProgress}, {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},        {"seekable", no_argument, nullptr, kSeekable},
    {"no-seekable", no_argument, nullptr, kNoSeekable}, {"range", required_argument, nullptr, kRange},
    {"train", no_argument, nullptr, kTrain},       {"maxdict", required_argument, nullptr, kMaxDictionary},
    {"dictionary", required_argument, nullptr, 'D'},   {"compact", no_argument, nullptr, kCompact},
    {nullptr, 0, nullptr, 0}};

// '+' stops at the first operand, which the loop below takes itself: getopt
// then never reorders the arguments, and optind moves exactly when an
// argument is used up. ':' tells a missing argument from an unknown option.
const char kShortOptions[] = "+:0123456789zdtlco:S:rkfT:B:M:D:b::e:i:qvhV";

// Returns false so that bool callers can return it directly. Functions returning an optional write
// "report(...), std::nullopt" instead: in an optional<int>, a bare false would become a present 0.
bool report(const std::string& reason) {
    std::fprintf(stderr, "zeltra: %s\nTry 'zeltra --help' for more information.\n", reason.c_str());
    return false;
}

std::string level_range() {
    return "(" + std::to_string(frame::kMinLevel) + " to " + std::to_string(frame::kMaxLevel) + ")";
}

bool level_is_valid(int level) {
    if (frame::is_valid_level(level)) return true;
    return report("invalid level " + std::to_string(level) + " " + level_range());
}

// A decimal number of at most digits digits, nothing else.
std::optional<unsigned> parse_number(const char* text, std::size_t digits) {
    const std::size_t length = std::strlen(text);
    // strspn must cover the whole text, which refuses the signs and leading blanks that strtoul
    // would accept. The callers' limits of 3 and 4 digits keep the value well within unsigned.
    if (length == 0 || length > digits || std::strspn(text, "0123456789") != length) return std::nullopt;
    return static_cast<unsigned>(std::strtoul(text, nullptr, 10));
}

// A level given as the argument of --level, -b or -e.
std::optional<int> parse_level(const char* text) {
    const std::optional<unsigned> number = parse_number(text, 3);
    if (!number) return report(std::string("invalid level '") + text + "' " + level_range()), std::nullopt;
    // The reason has already been printed by level_is_valid, so nothing is reported here.
    if (!level_is_valid(static_cast<int>(*number))) return std::nullopt;
    return static_cast<int>(*number);
}

// Compares only the part after the last slash, and exactly: "/usr/bin/unzeltra" matches,
// "unzeltra-old" does not.
bool invoked_as_unzeltra(const char* argv0) {
    const char* slash = std::strrchr(argv0, '/');
    return std::strcmp(slash != nullptr ? slash + 1 : argv0, "unzeltra") == 0;
}

std::string long_name(const option& entry) { return std::string("'--") + entry.name + "'"; }

// What getopt refused in word, the argument it was reading: code is ':' for
// a missing argument, else '?'; optopt names the option, when there is one.
std::string refusal(int code, const char* word) {
    // A word without "--" is a group of short options, where optopt alone tells which letter was
    // refused.
    if (std::strncmp(word, "--", 2) != 0) {
        const std::string letter(1, static_cast<char>(optopt));
        return code == ':' ? "option requires an argument -- '" + letter + "'" : "invalid option -- '" + letter + "'";
    }
    // Drops an attached value, so "--no=3" is looked up and reported as "--no".
    const std::string given(word, std::strcspn(word, "="));
    for (const option& entry : kLongOptions) {
        // optopt is 0 when getopt matched no single long option; the search then falls through to
        // the prefixes below.
        if (entry.name == nullptr || entry.val != optopt || optopt == 0) continue;
        return "option " + long_name(entry) + (code == ':' ? " requires an argument" : " doesn't allow an argument");
    }
    // Lists the long names that begin with the given text after its dashes. "--no" finds both
    // --no-progress and --no-seekable and is called ambiguous; with no match at all the option is
    // unrecognized.
    std::string candidates;
    for (const option& entry : kLongOptions) {
        if (entry.name != nullptr && std::strncmp(entry.name, given.c_str() + 2, given.size() - 2) == 0) {
            candidates += " " + long_name(entry);
        }
    }
    if (!candidates.empty()) return "option '" + given + "' is ambiguous; possibilities:" + candidates;
    return "unrecognized option '" + given + "'";
}

// A number of bytes with an optional suffix, K = 2^10 up to the largest
// suffix in suffixes ("KM" or "KMG", either case); nothing above 2^50.
std::optional<std::uint64_t> parse_size(const std::string& text, const char* suffixes) {
    std::size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
    // Fifteen digits stay below 10^15, so stoull cannot overflow or throw here.
    if (digits == 0 || digits > 15) return std::nullopt;
    std::uint64_t value = std::stoull(text.substr(0, digits));
    const std::string suffix = text.substr(digits);
    if (suffix.size() > 1) return std::nullopt;
    int shift = 0;
    if (suffix.size() == 1) {
        // The position in suffixes sets the power: K is at 0 and shifts by 10, M by 20, G by 30.
        // "64K" becomes 64 << 10 = 65536.
        const char* const found = std::strchr(suffixes, std::toupper(static_cast<unsigned char>(suffix[0])));
        if (found == nullptr) return std::nullopt;
        shift = 10 * static_cast<int>(found - suffixes + 1);
    }
    // The limit is shifted down instead of the value up, so the test comes before any bits could
    // be lost. With G the largest number accepted is 2^50 >> 30 = 1048576.
    if (value > (std::uint64_t{1} << 50) >> shift) return std::nullopt;
    return value << shift;
}

// A-B: the bytes from A up to B, B excluded; A-: from A to the end.
std::optional<ByteRange> parse_range(const std::string& text) {
    const std::size_t dash = text.find('-');
    // A text that starts with the dash has no first byte and is refused, so "-5" does not mean the
    // last five bytes.
    if (dash == std::string::npos || dash == 0) return std::nullopt;
    const std::optional<std::uint64_t> first = parse_memory_size(text.substr(0, dash));
    const std::string last_text = text.substr(dash + 1);
    // An open end becomes the largest 64-bit value, which therefore means "to the end" for the
    // range's users.
    const std::optional<std::uint64_t> end = last_text.empty() ? UINT64_MAX : parse_memory_size(last_text);
    // "1K-2K" gives [1024, 2048). Equal ends pass as an empty range; only an end below the start
    // is refused.
    if (!first || !end || *end < *first) return std::nullopt;
    return ByteRange{*first, *end};
}

}  // namespace

std::optional<std::uint32_t> parse_block_size(const std::string& text) {
    // G is not offered as a suffix, and a plain number must still fall within the frame format's
    // limits.
    const std::optional<std::uint64_t> value = parse_size(text, "KM");
    if (!value || *value < frame::kMinBlockSize || *value > frame::kMaxBlockSize) return std::nullopt;
    return static_cast<std::uint32_t>(*value);
}

std::optional<std::uint64_t> parse_memory_size(const std::string& text) { return parse_size(text, "KMG"); }

std::optional<std::uint32_t> parse_dictionary_size(const std::string& text) {
    const std::optional<std::uint64_t> value = parse_size(text, "KM");
    if (!value || *value < ZELTRA_MIN_DICTIONARY_CAPACITY || *value > kMaxDictionarySize) return std::nullopt;
    return static_cast<std::uint32_t>(*value);
}

std::optional<Options> parse_command_line(int argc, char** argv) {
    Options options;
    // Only a starting value: a mode option later on the line replaces it.
    if (argc > 0 && invoked_as_unzeltra(argv[0])) options.mode = Mode::decompress;
    // Keeps getopt from printing its own messages; refusal words them instead.
    opterr = 0;
    // Digits in one argument make one level ("-12" is twelve, "-1 -2" is two):
    // a digit that did not end its argument continues the number.
    bool digit_continues = false;
    std::optional<int> first_benchmark_level;
    std::optional<int> last_benchmark_level;
    bool benchmark_time_given = false;
    bool max_dictionary_given = false;
    for (;;) {
        // Taken before the call, since getopt may move optind past the word it has just read; the
        // difference shows whether a word was used up, and the old index finds it again for
        // refusal.
        const int index_before = optind;
        const int c = getopt_long(argc, argv, kShortOptions, kLongOptions, nullptr);
        if (c == -1) {
            // -1 has three meanings: no words left, a "--" that getopt stepped over, or an operand
            // at which it stopped without moving optind. The operand is taken here and parsing
            // goes on, so options may follow file names.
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
            // For "-12" the first pass stores 1 and leaves the argument open, the second makes 1 *
            // 10 + 2 = 12. In "-1 -2" the first argument ends, so the 2 starts afresh and replaces
            // the 1.
            options.level = (digit_continues ? options.level * 10 : 0) + (c - '0');
            digit_continues = !argument_ended;
            // Checked only once the number is complete, as its first digits alone need not be a
            // valid level.
            if (argument_ended && !level_is_valid(options.level)) return std::nullopt;
            continue;
        }
        // A letter can also end the number, as in "-1v", so the level is checked here before the
        // letter is handled.
        if (digit_continues && !level_is_valid(options.level)) return std::nullopt;
        digit_continues = false;
        switch (c) {
        case 'z': options.mode = Mode::compress; break;
        case 'd': options.mode = Mode::decompress; break;
        case 't': options.mode = Mode::test; break;
        case 'l': options.mode = Mode::list; break;
        case 'c': options.to_stdout = true; break;
        case 'o': options.output = optarg; break;
        case 'S':
            // has_suffix would match every nonempty last part against an empty suffix, and could
            // match nothing against one with a slash, since it requires the suffix to be shorter
            // than the last part.
            if (*optarg == '\0' || std::strchr(optarg, '/') != nullptr) {
                return report(std::string("invalid suffix '") + optarg + "'"), std::nullopt;
            }
            options.suffix = optarg;
            break;
        case 'r': options.recursive = true; break;
        // -k and --rm set the same flag, so whichever comes last decides.
        case 'k': options.remove_inputs = false; break;
        case kRemove: options.remove_inputs = true; break;
        case 'f': options.force = true; break;
        case kLevel: {
            const std::optional<int> level = parse_level(optarg);
            if (!level) return std::nullopt;
            options.level = *level;
            break;
        }
        case kFast: options.level = frame::kMinLevel; break;
        case kBest: options.level = frame::kMaxLevel; break;
        case 'b': {
            options.mode = Mode::benchmark;
            // The level must be attached, as in "-b5". In "-b 5" optarg is null and the 5 is taken
            // as a file name.
            if (optarg == nullptr) break;
            first_benchmark_level = parse_level(optarg);
            if (!first_benchmark_level) return std::nullopt;
            break;
        }
        // Only remembered here; the mode may still change, so the check that -b was given waits
        // until after the loop.
        case 'e':
            last_benchmark_level = parse_level(optarg);
            if (!last_benchmark_level) return std::nullopt;
            break;
        case 'i': {
            const std::optional<unsigned> seconds = parse_number(optarg, 4);
            if (!seconds) return report(std::string("invalid benchmark time '") + optarg + "' (seconds)"), std::nullopt;
            options.benchmark.min_seconds = *seconds;
            benchmark_time_given = true;
            break;
        }
        case 'T': {
            const std::optional<unsigned> threads = parse_number(optarg, 4);
            // Four digits would allow 9999, hence the separate limit. 0 is accepted and equals the
            // default.
            if (!threads || *threads > 4096) {
                return report(std::string("invalid thread count '") + optarg + "'"), std::nullopt;
            }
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
            if (!size) {
                return report(std::string("invalid memory size '") + optarg + "' (bytes, K, M or G; 0 for no limit)"),
                       std::nullopt;
            }
            options.memory_limit = *size;
            break;
        }
        case 'D': options.dictionary = optarg; break;
        case kCompact: options.compact = true; break;
        case kSeekable: options.seekable = true; break;
        case kNoSeekable: options.seekable = false; break;
        case kRange:
            options.range = parse_range(optarg);
            if (!options.range) {
                return report(std::string("invalid range '") + optarg + "' (A-B or A-, bytes, K, M or G)"),
                       std::nullopt;
            }
            break;
        case kTrain: options.mode = Mode::train; break;
        case kMaxDictionary: {
            const std::optional<std::uint32_t> size = parse_dictionary_size(optarg);
            if (!size) {
                return report(std::string("invalid dictionary size '") + optarg + "' (256 to 256M)"), std::nullopt;
            }
            options.max_dictionary = *size;
            max_dictionary_given = true;
            break;
        }
        case 'q': options.verbosity = 0; break;
        case 'v': options.verbosity = 2; break;
        case kProgress: options.progress = Progress::on; break;
        case kNoProgress: options.progress = Progress::off; break;
        case 'h': options.help = true; break;
        case 'V': options.version = true; break;
        // Reached for '?' and ':', the codes getopt returns for an option it refuses.
        default: return report(refusal(c, argv[index_before])), std::nullopt;
        }
    }
    // Must come before the default input is filled in below: training has no standard-input
    // default, and afterwards the empty list could no longer be seen.
    if (options.mode == Mode::train) {
        if (options.files.empty()) return report("--train needs sample files"), std::nullopt;
        if (!options.output || options.to_stdout) return report("--train writes its dictionary to -o DICT"), std::nullopt;
    } else if (max_dictionary_given) {
        return report("--maxdict goes with --train"), std::nullopt;
    }
    if (options.files.empty()) options.files.emplace_back("-");
    // One output can hold one input's result. Training is exempt, because its many samples make a
    // single dictionary.
    if (options.output && options.files.size() > 1 && options.mode != Mode::train) {
        return report("--output takes a single input"), std::nullopt;
    }
    if (options.output && options.to_stdout) return report("--output and --stdout exclude each other"), std::nullopt;
    // The count above sees only the names given, and one directory can stand for many files.
    if (options.output && options.recursive && options.mode != Mode::train) return report("--output and --recursive exclude each other"), std::nullopt;
    if (options.range && options.mode != Mode::decompress) return report("--range goes with -d"), std::nullopt;
    if (options.range && options.files.size() > 1) return report("--range takes a single input"), std::nullopt;
    // Tests the final mode, so "-b -e9 -d" is refused too: -d replaced the benchmark mode.
    if (options.mode != Mode::benchmark && (last_benchmark_level || benchmark_time_given)) {
        return report("-e and -i go with -b"), std::nullopt;
    }
    BenchmarkRange& range = options.benchmark;
    // "-b3 -e7" measures 3 to 7, "-b3" only 3, and "-5 -b" only 5, taken from the ordinary level.
    // This must follow the loop, since the level may come after -b.
    range.first = first_benchmark_level.value_or(options.level);
    range.last = last_benchmark_level.value_or(range.first);
    // Each level is valid by itself at this point; only their order can still be wrong, as in "-b7
    // -e3".
    if (range.last < range.first) {
        return report("the last benchmark level (-e" + std::to_string(range.last) + ") is below the first (" +
                      std::to_string(range.first) + ")"),
               std::nullopt;
    }
    return options;
}

}  // namespace zeltra::cli

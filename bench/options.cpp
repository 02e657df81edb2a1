/*
 * Turns the command line into Options in one pass from left to right. parse_options recognises the
 * option, value_of fetches its argument, and a parse helper checks and converts the text. Bad text
 * ends in a UsageError that names the option, so no partly filled Options comes back. A later
 * option overrides an earlier one that sets the same field, as --quick and --min-time do.
 */
#include "bench/options.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

#include "codec/zeltra.h"

namespace bench {
namespace {

// The argument after option, or a UsageError when there is none.
std::string value_of(const std::string& option, int& index, int argc, const char* const* argv) {
    if (index + 1 >= argc) throw UsageError(option + " needs a value");
    // Moving the caller's index keeps the loop in parse_options from reading the value as an
    // argument of its own. The value is taken even if it starts with a dash.
    return argv[++index];
}

double parse_seconds(const std::string& option, const std::string& text) {
    char* end = nullptr;
    const double seconds = std::strtod(text.c_str(), &end);
    // strtod stops at the first character it cannot use, so "0.5s" leaves end on the s and is
    // refused. isfinite refuses "inf", "nan" and an overflow such as "1e999".
    if (text.empty() || *end != '\0' || !std::isfinite(seconds) || seconds < 0) {
        throw UsageError(option + " wants a number of seconds >= 0, not \"" + text + "\"");
    }
    return seconds;
}

int parse_count(const std::string& option, const std::string& text) {
    char* end = nullptr;
    const long count = std::strtol(text.c_str(), &end, 10);
    // An overflowing number is refused too: strtol clamps it to the limits of long, which lie
    // outside 1 to 1000. The range also makes the cast to int lossless.
    if (text.empty() || *end != '\0' || count < 1 || count > 1000) {
        throw UsageError(option + " wants a whole number from 1 to 1000, not \"" + text + "\"");
    }
    return static_cast<int>(count);
}

// A level from 1 to 12, in decimal digits; 0 for anything else.
int parse_level(const std::string& text) {
    // At most two digits get through, so stoi cannot overflow; "09" is read as 9.
    if (text.empty() || text.size() > 2 || text.find_first_not_of("0123456789") != std::string::npos) {
        return 0;
    }
    const int level = std::stoi(text);
    return level >= ZELTRA_MIN_LEVEL && level <= ZELTRA_MAX_LEVEL ? level : 0;
}

// "1-9", "1,3,6,9,12" or a mix: levels from 1 to 12, each listed once, ascending.
std::vector<int> parse_levels(const std::string& option, const std::string& text) {
    bool chosen[ZELTRA_MAX_LEVEL + 1] = {};
    std::istringstream items(text);
    std::string item;
    while (std::getline(items, item, ',')) {
        const std::size_t dash = item.find('-');
        const int first = parse_level(item.substr(0, dash));
        const int last = dash == std::string::npos ? first : parse_level(item.substr(dash + 1));
        // A 0 from parse_level on either side fails here: "x-5" gives first 0, and "3-" gives last
        // 0, which is below 3. A reversed range such as "9-1" fails as well.
        if (first == 0 || last < first) {
            throw UsageError(option + " wants levels 1 to 12 such as 1-9 or 1,3,6,9,12, not \"" + text + "\"");
        }
        for (int level = first; level <= last; ++level) chosen[level] = true;
    }
    std::vector<int> levels;
    // Walking the flags in order sorts the levels and drops duplicates: "6,1-3,2" gives 1, 2, 3,
    // 6.
    for (int level = ZELTRA_MIN_LEVEL; level <= ZELTRA_MAX_LEVEL; ++level) {
        if (chosen[level]) levels.push_back(level);
    }
    if (levels.empty()) throw UsageError(option + " needs at least one level");
    return levels;
}

}  // namespace

Options parse_options(int argc, const char* const* argv) {
    Options options;
    bool only_inputs_follow = false;
    for (int index = 1; index < argc; ++index) {
        const std::string argument = argv[index];
        // After "--" even a name that starts with a dash is an input.
        if (only_inputs_follow || argument.empty() || argument[0] != '-') {
            options.inputs.push_back(argument);
        } else if (argument == "--") {
            only_inputs_follow = true;
        } else if (argument == "--csv") {
            options.csv = true;
        } else if (argument == "--min-time") {
            options.timer.min_seconds = parse_seconds(argument, value_of(argument, index, argc, argv));
        } else if (argument == "--repetitions") {
            options.timer.repetitions = parse_count(argument, value_of(argument, index, argc, argv));
        } else if (argument == "--levels") {
            options.zeltra_levels = parse_levels(argument, value_of(argument, index, argc, argv));
        } else if (argument == "--quick") {
            // With 0 the timer's loop ends after its first call, and a single call also ends the
            // repetitions.
            options.timer.min_seconds = 0;
        } else if (argument == "--help" || argument == "-h") {
            options.help = true;
        } else {
            throw UsageError("unknown option " + argument);
        }
    }
    // Checked after the loop, because --help may stand anywhere and needs no inputs.
    if (options.inputs.empty() && !options.help) throw UsageError("no files or folders given");
    return options;
}

std::string usage_text() {
    const TimerSettings defaults;
    std::ostringstream min_seconds;
    // The stream prints 0.1 where std::to_string would print 0.100000.
    min_seconds << defaults.min_seconds;
    return "usage: zeltra_bench [options] FILE_OR_FOLDER...\n"
           "Compresses and decompresses every file with ZELTRA and the peer codecs\n"
           "and prints size, ratio and speed per file and in total. A folder stands\n"
           "for the regular files in it, sorted by name.\n"
           "\n"
           "  --csv              CSV instead of markdown tables\n"
           "  --min-time SECONDS each repetition calls the code until this much time\n"
           "                     has passed (default " +
           min_seconds.str() +
           ")\n"
           "  --repetitions N    keep the fastest of N repetitions (default " +
           std::to_string(defaults.repetitions) +
           ")\n"
           "  --levels LIST      ZELTRA levels to measure, such as 1-9 or 1,3,6,9,12\n"
           "                     (default 1,3,6,9)\n"
           "  --quick            one call each, for a smoke test (--min-time 0)\n"
           "  --help             this text\n";
}

}  // namespace bench

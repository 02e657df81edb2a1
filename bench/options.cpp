#include "bench/options.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace bench {
namespace {

// The argument after option, or a UsageError when there is none.
std::string value_of(const std::string& option, int& index, int argc, const char* const* argv) {
    if (index + 1 >= argc) throw UsageError(option + " needs a value");
    return argv[++index];
}

double parse_seconds(const std::string& option, const std::string& text) {
    char* end = nullptr;
    const double seconds = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !std::isfinite(seconds) || seconds < 0) {
        throw UsageError(option + " wants a number of seconds >= 0, not \"" + text + "\"");
    }
    return seconds;
}

int parse_count(const std::string& option, const std::string& text) {
    char* end = nullptr;
    const long count = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || count < 1 || count > 1000) {
        throw UsageError(option + " wants a whole number from 1 to 1000, not \"" + text + "\"");
    }
    return static_cast<int>(count);
}

}  // namespace

Options parse_options(int argc, const char* const* argv) {
    Options options;
    bool only_inputs_follow = false;
    for (int index = 1; index < argc; ++index) {
        const std::string argument = argv[index];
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
        } else if (argument == "--quick") {
            options.timer.min_seconds = 0;
        } else if (argument == "--help" || argument == "-h") {
            options.help = true;
        } else {
            throw UsageError("unknown option " + argument);
        }
    }
    if (options.inputs.empty() && !options.help) throw UsageError("no files or folders given");
    return options;
}

std::string usage_text() {
    const TimerSettings defaults;
    std::ostringstream min_seconds;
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
           "  --quick            one call each, for a smoke test (--min-time 0)\n"
           "  --help             this text\n";
}

}  // namespace bench

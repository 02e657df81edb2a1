// The command line of zeltra_bench.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "bench/timer.h"

namespace bench {

struct Options {
    std::vector<std::string> inputs;  // files and folders, in the order given
    TimerSettings timer;
    std::vector<int> zeltra_levels = {1, 3, 6, 9, 10, 11, 12};  // ZELTRA levels measured, ascending
    bool csv = false;
    bool help = false;
};

// A command line that does not parse; what() says why.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

Options parse_options(int argc, const char* const* argv);

std::string usage_text();

}  // namespace bench

// Reading the driver's command line: zeltra_test [cX|d] infile outfile.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zeltra::driver {

struct Mode {
    bool compress;
    std::uint32_t window;  // compress mode only
};

// The mode from the first argument: "c" or "C" and a level digit 1 to 9
// compress with a window of 4096 << (level - 1); any other first character
// decompresses. Nothing for "c" without a level digit.
std::optional<Mode> parse_mode(const std::string& argument);

// True when "/TEMP" occurs in the output argument, ASCII letters in any case:
// the output then goes to a temporary file that is deleted when closed.
bool asks_for_temporary_output(const std::string& argument);

}  // namespace zeltra::driver

/*
 * Turns single arguments into driver settings by looking at their characters alone.
 */
#include "driver/command_line.h"

#include <algorithm>
#include <cctype>

namespace zeltra::driver {
namespace {

constexpr std::uint32_t kLevelOneWindow = 4096;

// The cast matters: toupper is undefined for negative values other than EOF.
char ascii_upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

}  // namespace

std::optional<Mode> parse_mode(const std::string& argument) {
    if (argument.empty() || ascii_upper(argument[0]) != 'C') return Mode{false, 0};
    // Characters after the digit are ignored, so "c12" means level 1.
    if (argument.size() < 2 || argument[1] < '1' || argument[1] > '9') return std::nullopt;
    const int level = argument[1] - '0';
    // Level 1 gives 4096, level 9 shifts by 8 to 1048576.
    return Mode{true, kLevelOneWindow << (level - 1)};
}

bool asks_for_temporary_output(const std::string& argument) {
    static const std::string kOption = "/TEMP";
    // Only the argument is folded, so kOption must stay upper case.
    const auto found = std::search(argument.begin(), argument.end(), kOption.begin(), kOption.end(),
                                   [](char a, char b) { return ascii_upper(a) == b; });
    return found != argument.end();
}

}  // namespace zeltra::driver

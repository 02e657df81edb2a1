// One input of a run: compressed, decompressed, tested or listed.
#pragma once

#include <string>

#include "cli/options.h"

namespace zeltra::cli {

// Handles the input named name ("-" for standard input); reports its own
// errors and returns false when it failed. A failed input leaves no output
// file behind.
bool process_file(const Options& options, const std::string& name);

// The header line of --list, printed before the first input's line.
void print_list_header();

}  // namespace zeltra::cli

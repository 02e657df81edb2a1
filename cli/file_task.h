// One input of a run: compressed, decompressed, tested, listed or
// benchmarked.
#pragma once

#include <string>

#include "cli/list_report.h"
#include "cli/options.h"

namespace zeltra::cli {

// Handles the input named name ("-" for standard input); reports its own
// errors and returns false when it failed. A failed input leaves no output
// file behind. listing takes the lines of --list.
bool process_file(const Options& options, const std::string& name, ListReport& listing);

}  // namespace zeltra::cli

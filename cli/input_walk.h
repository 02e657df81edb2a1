// The inputs a command line names: each name as given, and with -r each
// file under a directory named.
#pragma once

#include <functional>
#include <string>

#include "cli/options.h"

namespace zeltra::cli {

// Whether name ends in suffix, its last part being more than the suffix.
bool has_suffix(const std::string& name, const std::string& suffix);

// Calls process on each input in turn, walking the directories named when
// options.recursive is set: their entries in name order, subdirectories
// in their place, symbolic links to directories not followed. A walk passes
// over the files that the mode would refuse for their name: those with the
// suffix when compressing, those without it when decompressing, testing or
// listing. Reports a directory it cannot read; returns whether process, and
// every walk, succeeded each time.
bool for_each_input(const Options& options, const std::function<bool(const std::string&)>& process);

}  // namespace zeltra::cli

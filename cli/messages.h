// What the tool tells the user, all on standard error.
#pragma once

#include <string>

namespace zeltra::cli {

inline const char kFileExists[] = "file exists; use -f to overwrite";

// The name messages give standard input.
inline const char kStandardInputName[] = "(stdin)";

// The name messages give standard output.
inline const char kStandardOutputName[] = "(stdout)";

// "zeltra: NAME: reason".
void report_error(const std::string& name, const std::string& reason);

// "zeltra: NAME: warning: reason".
void report_warning(const std::string& name, const std::string& reason);

// Sizes as "12.3 MiB", for messages and the progress line.
std::string human_size(double bytes);

// compressed / original with three decimals, or "-" for nothing original.
std::string ratio_text(double compressed, double original);

}  // namespace zeltra::cli

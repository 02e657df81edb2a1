// Opening the output file the third argument names, or a temporary one.
#pragma once

#include <string>

#include "driver/platform.h"

namespace zeltra::driver {

// Opens the output for writing. With "/TEMP" in the argument the output is a
// new temporary file, announced with "\n Output file is: %s", that is gone
// once it is closed; otherwise the file the argument names is created or
// truncated, unless it is the input itself. Not open on failure; prints
// nothing then.
platform::FileHandle open_output(const std::string& argument, const platform::FileHandle& input);

}  // namespace zeltra::driver

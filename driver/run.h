// One run of the test driver, from the banner to the finish.
#pragma once

#include <string>
#include <vector>

namespace zeltra::driver {

// Runs the driver on its command-line arguments (the program name left out)
// and returns the process exit code.
int run(const std::vector<std::string>& arguments);

}  // namespace zeltra::driver

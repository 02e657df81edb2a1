// A line that names the machine a run measured on.
#pragma once

#include <string>

namespace bench {

// The processor model, as /proc/cpuinfo names it where there is one, and
// the number of logical processors.
std::string describe_machine();

}  // namespace bench

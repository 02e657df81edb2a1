// The number of CPUs this process may run on: those of its affinity mask,
// no more than its cgroup's CPU quota allows. What "one thread per core"
// means for -T0, threads=0 and the frame API's default.
#pragma once

#include <string>

namespace zeltra::frame {

// At least 1.
unsigned usable_cpus();

// The CPUs that a cgroup v2 cpu.max file allows, rounded up; 0 when it sets
// no quota or cannot be read.
unsigned cpu_max_quota(const std::string& path);

}  // namespace zeltra::frame

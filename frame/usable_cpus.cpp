#include "frame/usable_cpus.h"

#include <sched.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <thread>

namespace zeltra::frame {
namespace {

// The CPUs of the affinity mask, or 0 when it cannot be read. The mask is
// grown until the kernel's fits, for machines of more than 1024 CPUs.
unsigned affinity_cpus() {
    for (int cpus = CPU_SETSIZE; cpus <= (1 << 20); cpus *= 2) {
        cpu_set_t* const set = CPU_ALLOC(cpus);
        if (set == nullptr) return 0;
        const size_t size = CPU_ALLOC_SIZE(cpus);
        const bool read = sched_getaffinity(0, size, set) == 0;
        const unsigned count = read ? static_cast<unsigned>(CPU_COUNT_S(size, set)) : 0;
        CPU_FREE(set);
        if (read) return count;
    }
    return 0;
}

// The cgroup v2 path of this process ("/" in a container of its own), or ""
// without cgroup v2.
std::string cgroup_path() {
    FILE* const file = fopen("/proc/self/cgroup", "r");
    if (file == nullptr) return "";
    char line[4096];
    std::string path;
    while (fgets(line, sizeof line, file) != nullptr) {
        if (strncmp(line, "0::", 3) != 0) continue;
        path.assign(line + 3);
        while (!path.empty() && path.back() == '\n') path.pop_back();
        break;
    }
    fclose(file);
    return path;
}

// The tightest quota of the process's cgroup and the cgroups above it that
// this mount shows; 0 for none.
unsigned cgroup_cpus() {
    std::string path = cgroup_path();
    if (path.empty() || path[0] != '/') return 0;
    unsigned tightest = 0;
    for (;;) {
        const unsigned cpus = cpu_max_quota("/sys/fs/cgroup" + (path == "/" ? std::string() : path) + "/cpu.max");
        if (cpus != 0 && (tightest == 0 || cpus < tightest)) tightest = cpus;
        if (path == "/") return tightest;
        path.erase(std::max<size_t>(path.find_last_of('/'), 1));
    }
}

}  // namespace

unsigned cpu_max_quota(const std::string& path) {
    FILE* const file = fopen(path.c_str(), "r");
    if (file == nullptr) return 0;
    char quota[32] = {};
    unsigned long long period = 0;
    const bool read = fscanf(file, "%31s %llu", quota, &period) == 2;
    fclose(file);
    if (!read || period == 0 || strcmp(quota, "max") == 0) return 0;
    const unsigned long long microseconds = strtoull(quota, nullptr, 10);
    return static_cast<unsigned>(std::max(1ull, (microseconds + period - 1) / period));
}

unsigned usable_cpus() {
    unsigned cpus = affinity_cpus();
    if (cpus == 0) cpus = std::thread::hardware_concurrency();
    const unsigned quota = cgroup_cpus();
    if (quota != 0) cpus = std::min(cpus, quota);
    return std::max(1u, cpus);
}

}  // namespace zeltra::frame

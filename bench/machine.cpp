/*
 * Describes the machine in one line, from the first usable "model name" entry of /proc/cpuinfo and
 * the thread count the standard library reports.
 */
#include "bench/machine.h"

#include <fstream>
#include <thread>

namespace bench {
namespace {

std::string processor_model() {
    // Where this file does not exist, the first getline fails and the fallback is returned.
    std::ifstream cpuinfo("/proc/cpuinfo");
    const std::string key = "model name";
    for (std::string line; std::getline(cpuinfo, line);) {
        const std::size_t colon = line.find(':');
        if (line.compare(0, key.size(), key) == 0 && colon != std::string::npos) {
            const std::size_t start = line.find_first_not_of(' ', colon + 1);
            if (start != std::string::npos) return line.substr(start);
        }
    }
    return "unknown processor";
}

}  // namespace

std::string describe_machine() {
    return processor_model() + ", " + std::to_string(std::thread::hardware_concurrency()) +
           " logical processors";
}

}  // namespace bench

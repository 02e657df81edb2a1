// Running the built zeltra_test as a child process.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zeltra::driver_test {

struct DriverRun {
    std::string output;  // the whole standard output
    int exit_code;       // 0 to 255, or -1 when the process did not exit normally
};

struct DriverOptions {
    std::string temporary_directory;                 // TMPDIR of the child
    std::optional<std::uint64_t> address_space_limit;  // bytes, for memory failures
};

// Runs zeltra_test with the arguments, its standard output on a pipe; no
// shell is involved.
DriverRun run_driver(const std::vector<std::string>& arguments, const DriverOptions& options);

}  // namespace zeltra::driver_test

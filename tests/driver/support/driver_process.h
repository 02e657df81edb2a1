// Running built programs as child processes: zeltra_test, and any other
// program with its standard streams where the caller wants them.
#pragma once

#include <cstdint>
#include <optional>
#include <sys/types.h>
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

// Descriptors a child gets as its standard input, output and error; -1 keeps
// the parent's. Descriptors the parent opens should be close-on-exec, so that
// a child holds no pipe end but its own.
struct ChildStreams {
    int input = -1;
    int output = -1;
    int error = -1;
};

// Starts program with the arguments, options.temporary_directory as TMPDIR
// and the streams; no shell is involved.
pid_t start_program(const std::string& program, const std::vector<std::string>& arguments,
                    const DriverOptions& options, const ChildStreams& streams);

// Waits for the child: its exit code 0 to 255, or -1 when it did not exit
// normally.
int wait_for_exit(pid_t child);

// Reads the descriptor to its end.
std::string read_until_end(int descriptor);

}  // namespace zeltra::driver_test

// Running the built zeltra in a scratch directory, with its standard input
// fed from a string and its standard output and error captured.
#pragma once

#include <string>
#include <vector>

#include "support/driver_process.h"
#include "support/scratch_directory.h"

namespace zeltra::cli_test {

struct ToolRun {
    std::string output;  // standard output
    std::string error;   // standard error
    int exit_code;       // 0 to 255, or -1 when the tool did not exit normally
};

// The built tool, and the unzeltra link beside it.
std::string tool_path();
std::string unzeltra_path();

// Runs program (the tool, by default) with input on its standard input.
ToolRun run_program(const std::string& program, const std::vector<std::string>& arguments,
                    const std::string& input, const driver_test::DriverOptions& options);

// A scratch directory per test, as the driver's tests have.
class ToolTest : public driver_test::DriverTest {
protected:
    ToolRun zeltra(const std::vector<std::string>& arguments, const std::string& input = "") const;

    // The names in the test directory besides the driver's TMPDIR, sorted.
    std::vector<std::string> directory_listing() const;
};

// n bytes that compress a little: text-like runs with a counter in them, the
// same for the same n.
std::string sample_bytes(std::size_t n);
// n bytes that do not compress at all.
std::string random_bytes(std::size_t n, unsigned seed);

}  // namespace zeltra::cli_test

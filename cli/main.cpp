// zeltra: compresses and decompresses .zlt files, with the command-line
// habits of the usual compression tools.
#include <cstdio>

#include "cli/file_task.h"
#include "cli/options.h"
#include "cli/signal_cleanup.h"
#include "cli/usage.h"

namespace {

// Separate codes let a script tell a wrong command line from an input that failed.
enum ExitCode { kSuccess = 0, kInputFailed = 1, kBadCommandLine = 2 };

}  // namespace

int main(int argc, char** argv) {
    using namespace zeltra::cli;
    const std::optional<Options> options = parse_command_line(argc, argv);
    if (!options) return kBadCommandLine;
    if (options->help) {
        print_help();
        return kSuccess;
    }
    if (options->version) {
        print_version();
        return kSuccess;
    }
    // Installed before the first input, so that an interrupt during any of them is covered.
    install_signal_cleanup();
    if (options->mode == Mode::list) print_list_header();
    bool all_succeeded = true;
    for (const std::string& name : options->files) {
        // A failure is remembered but does not stop the loop.
        if (!process_file(*options, name)) all_succeeded = false;
    }
    // Listing lines may still sit in the buffer, so a write error, such as a full disk, can show
    // up only here.
    if (std::fflush(stdout) != 0) all_succeeded = false;
    return all_succeeded ? kSuccess : kInputFailed;
}

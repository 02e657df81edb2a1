// zeltra: compresses and decompresses .zlt files, with the command-line
// habits of the usual compression tools.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli/dictionary_file.h"
#include "cli/file_task.h"
#include "cli/input_walk.h"
#include "cli/list_report.h"
#include "cli/messages.h"
#include "cli/options.h"
#include "cli/signal_cleanup.h"
#include "cli/train_task.h"
#include "cli/usage.h"

namespace {

// 1 covers a failed input, dictionary or output, even when other inputs succeeded.
enum ExitCode { kSuccess = 0, kInputFailed = 1, kBadCommandLine = 2 };

}  // namespace

int main(int argc, char** argv) {
    using namespace zeltra::cli;
    std::optional<Options> options = parse_command_line(argc, argv);
    if (!options) return kBadCommandLine;
    if (options->help) {
        print_help();
        return kSuccess;
    }
    if (options->version) {
        print_version();
        return kSuccess;
    }
    // Loaded up front, so a dictionary that fails to load ends the run before the first input is
    // processed.
    if (options->dictionary) {
        try {
            options->dictionary_bytes = read_dictionary(*options->dictionary);
        } catch (const std::exception& error) {
            report_error(*options->dictionary, error.what());
            return kInputFailed;
        }
    }
    install_signal_cleanup();
    // Training gets the whole file list as one job, so it bypasses the per-input loop.
    if (options->mode == Mode::train) return train_dictionary(*options) ? kSuccess : kInputFailed;
    ListReport listing(options->verbosity >= 2);
    bool all_succeeded =
        for_each_input(*options, [&](const std::string& name) { return process_file(*options, name, listing); });
    if (options->mode == Mode::list) listing.finish();
    // Standard output may be buffered, so a write error such as a full disk can first show at this
    // flush; it turns an otherwise successful run into exit code 1.
    if (std::fflush(stdout) != 0) {
        report_error(kStandardOutputName, std::strerror(errno));
        all_succeeded = false;
    }
    return all_succeeded ? kSuccess : kInputFailed;
}

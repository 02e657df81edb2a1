// Removes the temporary output file when SIGINT, SIGTERM or SIGHUP ends the
// process, then lets the signal end it as it would have.
#pragma once

#include <signal.h>

#include <string>

namespace zeltra::cli {

void install_signal_cleanup();

// The file to remove; an empty path removes none. The signals are held off
// while the path changes.
void set_cleanup_path(const std::string& path);

// Holds the signals off from construction to destruction, so that a rename
// and the change of the cleanup path happen together.
class SignalHold {
public:
    SignalHold();
    ~SignalHold();
    SignalHold(const SignalHold&) = delete;
    SignalHold& operator=(const SignalHold&) = delete;

private:
    sigset_t previous_;
};

}  // namespace zeltra::cli

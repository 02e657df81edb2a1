/*
 * Removes an unfinished output file when a signal ends the process. set_cleanup_path stores the
 * path, the handler unlinks it and raises the signal again, and SignalHold blocks these signals in
 * the calling thread while the path changes.
 */
#include "cli/signal_cleanup.h"

#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>

namespace zeltra::cli {
namespace {

const int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP};

// A plain array, since a signal handler must not rely on a std::string that may be half changed.
char cleanup_path[PATH_MAX + 1];
volatile sig_atomic_t has_cleanup_path = 0;

// Raising the signal again under its default action lets the parent process see that a signal
// ended this one.
void remove_and_reraise(int signal_number) {
    if (has_cleanup_path) ::unlink(cleanup_path);
    ::signal(signal_number, SIG_DFL);
    ::raise(signal_number);
}

sigset_t cleanup_signal_set() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal_number : kCleanupSignals) sigaddset(&set, signal_number);
    return set;
}

}  // namespace

void install_signal_cleanup() {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = remove_and_reraise;
    // Keeps a second cleanup signal from interrupting the handler.
    action.sa_mask = cleanup_signal_set();
    for (int signal_number : kCleanupSignals) {
        struct sigaction previous;
        // A signal the shell ignores (nohup, background jobs) stays ignored.
        if (::sigaction(signal_number, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
        ::sigaction(signal_number, &action, nullptr);
    }
}

SignalHold::SignalHold() {
    const sigset_t set = cleanup_signal_set();
    pthread_sigmask(SIG_BLOCK, &set, &previous_);
}

// Restores the earlier mask rather than unblocking, so a hold inside another leaves the signals
// blocked.
SignalHold::~SignalHold() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

void set_cleanup_path(const std::string& path) {
    SignalHold hold;
    has_cleanup_path = 0;
    // An empty path just leaves the flag at 0, which turns the cleanup off.
    if (path.empty() || path.size() > PATH_MAX) return;
    std::memcpy(cleanup_path, path.c_str(), path.size() + 1);
    has_cleanup_path = 1;
}

}  // namespace zeltra::cli

/*
 * Starts programs with fork and execve and collects what they print and how they exit. run_driver
 * makes a pipe, hands its write end to start_program as the child's standard output, reads the
 * other end until it closes and then waits for the exit code. That order matters: waiting first
 * could hang, because a child that fills the pipe blocks until someone reads. The parent must also
 * close its own write end before reading, or the end of the output would never arrive.
 */
#include "support/driver_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace zeltra::driver_test {
namespace {

// The parent's environment with TMPDIR replaced.
std::vector<std::string> child_environment(const std::string& temporary_directory) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        // Leaves out an inherited TMPDIR, so the entry appended below is the only one the child
        // can find.
        if (std::strncmp(*entry, "TMPDIR=", 7) != 0) environment.emplace_back(*entry);
    }
    environment.push_back("TMPDIR=" + temporary_directory);
    return environment;
}

std::vector<char*> pointers_to(std::vector<std::string>& texts) {
    // The pointers refer into the given strings, so those must outlive the result and stay
    // unchanged. The closing null pointer is how execve finds the end of the list.
    std::vector<char*> pointers;
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

std::string read_until_end(int descriptor) {
    std::string output;
    char chunk[4096];
    for (;;) {
        const ssize_t got = ::read(descriptor, chunk, sizeof chunk);
        // A signal that interrupts the read is not the end of the data. Other errors end the loop
        // and return what was gathered so far.
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        output.append(chunk, static_cast<std::size_t>(got));
    }
    return output;
}

pid_t start_program(const std::string& program, const std::vector<std::string>& arguments,
                    const DriverOptions& options, const ChildStreams& streams) {
    std::vector<std::string> argument_texts{program};
    argument_texts.insert(argument_texts.end(), arguments.begin(), arguments.end());
    std::vector<std::string> environment = child_environment(options.temporary_directory);
    // The lists are built before the fork, so the child need not allocate memory, which may be
    // unsafe after forking a process with several threads.
    const std::vector<char*> argv = pointers_to(argument_texts);
    const std::vector<char*> envp = pointers_to(environment);

    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        ::signal(SIGPIPE, SIG_DFL);  // the tests ignore it; the program must not
        // The copy made by dup2 lacks the close-on-exec flag and survives execve, while the
        // flagged original is closed.
        if (streams.input >= 0) ::dup2(streams.input, STDIN_FILENO);
        if (streams.output >= 0) ::dup2(streams.output, STDOUT_FILENO);
        if (streams.error >= 0) ::dup2(streams.error, STDERR_FILENO);
        if (options.address_space_limit) {
            // Set in the child and kept across execve, so the parent's own limit is unaffected.
            const rlimit limit{*options.address_space_limit, *options.address_space_limit};
            ::setrlimit(RLIMIT_AS, &limit);
        }
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    return child;
}

int wait_for_exit(pid_t child) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A child killed by a signal gives -1; one whose execve failed gives 127.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

DriverRun run_driver(const std::vector<std::string>& arguments, const DriverOptions& options) {
    int pipe_ends[2];
    if (::pipe2(pipe_ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    const pid_t child = start_program(ZELTRA_TEST_BINARY, arguments, options, ChildStreams{-1, pipe_ends[1], -1});
    ::close(pipe_ends[1]);
    DriverRun run{read_until_end(pipe_ends[0]), -1};
    ::close(pipe_ends[0]);
    run.exit_code = wait_for_exit(child);
    return run;
}

}  // namespace zeltra::driver_test

/*
 * Runs a program to its end with a given input and collects its output, messages and exit code,
 * for the tests of the command line tools. The child gets three pipes; one thread feeds its input,
 * another reads its errors, and the caller reads its output, so no full pipe can stall the others.
 * The fixture's methods run the tool with the test's own temporary directory and list what it left
 * next to it. The sample and random contents are the same on every call.
 */
#include "support/tool_process.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <thread>

namespace zeltra::cli_test {
namespace {

// A child that stops reading must not end the test that feeds it.
const bool kBrokenPipesIgnored = ::signal(SIGPIPE, SIG_IGN) != SIG_ERR;

// Owns both ends. A closed end becomes -1, so closing early and again in the destructor does no
// harm.
struct Pipe {
    Pipe() {
        if (::pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    }
    ~Pipe() {
        close_read();
        close_write();
    }
    void close_read() {
        if (ends[0] >= 0) ::close(ends[0]);
        ends[0] = -1;
    }
    void close_write() {
        if (ends[1] >= 0) ::close(ends[1]);
        ends[1] = -1;
    }
    int ends[2];
};

void write_all(int descriptor, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t put = ::write(descriptor, data.data() + done, data.size() - done);
        if (put < 0 && errno == EINTR) continue;
        // Not an error here: a tool that refuses its input may exit before reading it all, and its
        // exit code and message tell the rest.
        if (put <= 0) return;  // the child stopped reading
        done += static_cast<std::size_t>(put);
    }
}

}  // namespace

std::string tool_path() { return ZELTRA_CLI_BINARY; }

std::string unzeltra_path() {
    return (std::filesystem::path(ZELTRA_CLI_BINARY).parent_path() / "unzeltra").string();
}

ToolRun run_program(const std::string& program, const std::vector<std::string>& arguments,
                    const std::string& input, const driver_test::DriverOptions& options) {
    Pipe in;
    Pipe out;
    Pipe err;
    const pid_t child = driver_test::start_program(program, arguments, options,
                                                   driver_test::ChildStreams{in.ends[0], out.ends[1], err.ends[1]});
    // The parent's copies must go, or the reads below would never see the end of the streams.
    in.close_read();
    out.close_write();
    err.close_write();
    std::thread feeder([&in, &input] {
        write_all(in.ends[1], input);
        in.close_write();
    });
    std::string error;
    std::thread error_reader([&err, &error] { error = driver_test::read_until_end(err.ends[0]); });
    ToolRun run{driver_test::read_until_end(out.ends[0]), {}, -1};
    // Both threads use locals of this function, so they are joined before it returns.
    feeder.join();
    error_reader.join();
    run.error = error;
    run.exit_code = driver_test::wait_for_exit(child);
    return run;
}

ToolRun ToolTest::zeltra(const std::vector<std::string>& arguments, const std::string& input) const {
    return run_program(tool_path(), arguments, input, driver_test::DriverOptions{temporary_directory(), {}});
}

std::vector<std::string> ToolTest::directory_listing() const {
    std::vector<std::string> names;
    const std::filesystem::path root = std::filesystem::path(temporary_directory()).parent_path();
    for (const auto& entry : std::filesystem::directory_iterator(root)) {
        const std::string name = entry.path().filename().string();
        // The tool's temporary directory is no result of a run.
        if (name != "tmp") names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string sample_bytes(std::size_t n) {
    std::string bytes;
    bytes.reserve(n + 32);
    for (std::size_t line = 0; bytes.size() < n; ++line) {
        bytes += "line " + std::to_string(line) + " of the sample, " + std::to_string(line * line % 977) + "\n";
    }
    bytes.resize(n);
    return bytes;
}

std::string random_bytes(std::size_t n, unsigned seed) {
    std::mt19937 generator(seed);
    std::string bytes(n, '\0');
    for (char& byte : bytes) byte = static_cast<char>(generator());
    return bytes;
}

}  // namespace zeltra::cli_test

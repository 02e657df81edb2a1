// The progress line: on standard error only when it is a terminal or
// --progress asks for it, and cleared at the end; checked in a real terminal
// under tmux.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "support/tool_process.h"

namespace zeltra::cli_test {
namespace {

using driver_test::read_file;
using driver_test::write_file;

class ProgressLine : public ToolTest {};

// Compresses standard input that arrives in 64 KiB pieces over a second, so
// that the tool has time to draw.
ToolRun compress_slowly(const std::vector<std::string>& arguments, const std::string& temporary_directory) {
    // Ten pieces with 100 ms after each make 655360 bytes in about a second. Standard output is
    // not captured, so the returned run has an empty output.
    int input[2];
    int error[2];
    EXPECT_EQ(::pipe2(input, O_CLOEXEC), 0);
    EXPECT_EQ(::pipe2(error, O_CLOEXEC), 0);
    const pid_t child = driver_test::start_program(tool_path(), arguments,
                                                   driver_test::DriverOptions{temporary_directory, {}},
                                                   driver_test::ChildStreams{input[0], -1, error[1]});
    ::close(input[0]);
    ::close(error[1]);
    std::string messages;
    // The messages are drained while the input is fed; otherwise a full error pipe could block the
    // tool, and then the writes below. The string may be read only after the join.
    std::thread reader([&] { messages = driver_test::read_until_end(error[0]); });
    const std::string piece = sample_bytes(65536);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(::write(input[1], piece.data(), piece.size()), static_cast<ssize_t>(piece.size()));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ::close(input[1]);
    reader.join();
    ::close(error[0]);
    return ToolRun{"", messages, driver_test::wait_for_exit(child)};
}

TEST_F(ProgressLine, OffATerminalOnlyWhenAskedFor) {
    const ToolRun asked = compress_slowly({"--progress", "-B", "64K", "-o", path("a.zlt")}, temporary_directory());
    EXPECT_EQ(asked.exit_code, 0);
    // The line starts with a carriage return so that each drawing covers the last one.
    EXPECT_EQ(asked.error.rfind("\r(stdin): ", 0), 0u) << asked.error;
    EXPECT_NE(asked.error.find(" KiB/s, ratio 0."), std::string::npos) << asked.error;
    // The four characters are a carriage return and the three of the escape sequence that erases
    // to the end of the line.
    EXPECT_EQ(asked.error.substr(asked.error.size() - 4), "\r\033[K") << "cleared at the end";

    // Standard error is a pipe here, not a terminal, so without --progress nothing may be drawn.
    const ToolRun not_asked = compress_slowly({"-B", "64K", "-o", path("b.zlt")}, temporary_directory());
    EXPECT_EQ(not_asked.exit_code, 0);
    EXPECT_EQ(not_asked.error, "");
    // -q wins over --progress.
    EXPECT_EQ(compress_slowly({"--progress", "-q", "-o", path("c.zlt")}, temporary_directory()).error, "");
}

// Runs a shell command line and returns its standard output.
std::string shell(const std::string& command) {
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    // A command that cannot be started looks like one that prints nothing, so the search for tmux
    // then leads to a skip.
    if (pipe == nullptr) return output;
    char chunk[4096];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) output.append(chunk, got);
    ::pclose(pipe);
    return output;
}

// The input is a file, so its size is known and a percentage can be shown. Random data does not
// shrink, hence a ratio starting with 1.
TEST_F(ProgressLine, InARealTerminalShowsPercentageAndIsCleared) {
    if (shell("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
    // Incompressible data at level 9 on one thread takes the tool a while.
    write_file(path("big"), random_bytes(16 << 20, 5));
    // The process number in the socket name keeps test runs at the same time from sharing a tmux
    // server.
    const std::string server = "tmux -L zeltra_progress_" + std::to_string(::getpid());
    // The sleep keeps the pane alive after the tool has ended, so that its last state can still be
    // captured.
    const std::string command = "'" + tool_path() + "' -9 -T1 -B 64K '" + path("big") + "'; echo exit=$?; sleep 60";
    shell(server + " -f /dev/null new-session -d -x 150 -y 20 \"" + command + "\"");
    std::string seen_while_running;
    std::string pane;
    // The pauses alone allow a minute (3000 times 20 ms). The first pane with a percent sign is
    // kept, while pane ends up as the last one seen.
    for (int i = 0; i < 3000; ++i) {
        pane = shell(server + " capture-pane -p");
        if (pane.find('%') != std::string::npos && seen_while_running.empty()) seen_while_running = pane;
        if (pane.find("exit=") != std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    shell(server + " kill-server");
    EXPECT_NE(seen_while_running.find(path("big") + ": "), std::string::npos) << seen_while_running;
    EXPECT_NE(seen_while_running.find("/s, ratio 1."), std::string::npos) << seen_while_running;
    EXPECT_NE(pane.find("exit=0"), std::string::npos) << pane;
    EXPECT_EQ(pane.find('%'), std::string::npos) << "the line is cleared:\n" << pane;
}

}  // namespace
}  // namespace zeltra::cli_test

// Every refusal and error of zeltra: its message, its exit code, and no
// output left behind.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "codec/zeltra.h"
#include "support/tool_process.h"

namespace zeltra::cli_test {
namespace {

using driver_test::read_file;
using driver_test::write_file;

class Errors : public ToolTest {
protected:
    // A frame of three blocks, two compressed and a raw one.
    std::string small_frame() const {
        // The sample bytes fill two 64K blocks exactly, and the 300 random bytes, which do not
        // shrink, become the third. The check is an EXPECT because ASSERT cannot be used in a
        // function that returns a value.
        const ToolRun run = zeltra({"-c", "-B", "64K"}, sample_bytes(2 * 65536) + random_bytes(300, 4));
        EXPECT_EQ(run.exit_code, 0);
        return run.output;
    }
};

TEST_F(Errors, EachFailureNamesTheFileAndLeavesNoOutput) {
    const std::string frame = small_frame();
    // Cuts into the end of the frame, so the tool runs out of input after it has begun to decode.
    std::string truncated = frame.substr(0, frame.size() - 5);
    std::string flipped = frame;
    // The last byte belongs to the checksum: every block still decodes, and just the final
    // comparison fails.
    flipped[frame.size() - 1] ^= 1;
    std::string damaged = frame;
    // Byte 40 lies inside the first block, which starts at byte 10, as the expected message says.
    damaged[40] ^= 0x20;

    // The cases cover inputs that cannot be read, outputs that exist, wrong suffixes and bad data.
    // The one without a file name, a lone -d, reads the text given on standard input.
    const struct {
        std::vector<std::string> arguments;  // after the file names below are written
        std::string message;
    } cases[] = {
        {{path("missing")}, "zeltra: " + path("missing") + ": No such file or directory\n"},
        {{path("folder")}, "zeltra: " + path("folder") + ": is a directory\n"},
        {{path("plain")}, "zeltra: " + path("plain.zlt") + ": file exists; use -f to overwrite\n"},
        {{"-d", path("plain")}, "zeltra: " + path("plain") + ": unknown suffix (not .zlt); use -c or -o\n"},
        {{"-d", path("text.zlt")}, "zeltra: " + path("text.zlt") + ": not a zeltra file\n"},
        {{"-d", path("truncated.zlt")}, "zeltra: " + path("truncated.zlt") + ": unexpected end of file\n"},
        {{"-d", path("flipped.zlt")}, "zeltra: " + path("flipped.zlt") + ": checksum mismatch\n"},
        {{"-t", path("damaged.zlt")}, "zeltra: " + path("damaged.zlt") + ": damaged block 1 at byte 10\n"},
        {{"-dc", path("damaged.zlt")}, "zeltra: " + path("damaged.zlt") + ": damaged block 1 at byte 10\n"},
        {{"-d"}, "zeltra: (stdin): not a zeltra file\n"},
        {{path("text.zlt")},
         "zeltra: " + path("text.zlt") + ": already has the .zlt suffix; use -f to compress it again\n"},
        {{"-S", ".z", path("plain.z")},
         "zeltra: " + path("plain.z") + ": already has the .z suffix; use -f to compress it again\n"},
        {{"-d", "--suffix=.z", path("text.zlt")},
         "zeltra: " + path("text.zlt") + ": unknown suffix (not .z); use -c or -o\n"},
        {{"-d", path("folder")}, "zeltra: " + path("folder") + ": is a directory\n"},
        {{"-t", path("folder.zlt")}, "zeltra: " + path("folder.zlt") + ": is a directory\n"},
    };
    std::filesystem::create_directory(path("folder"));
    // This directory has the right suffix, so -t gets past the name and has to notice that it is
    // no regular file.
    std::filesystem::create_directory(path("folder.zlt"));
    write_file(path("plain.z"), "plain");
    write_file(path("plain"), "plain");
    // Stands where compressing plain would put its output, so that case must refuse rather than
    // overwrite.
    write_file(path("plain.zlt"), "plain, not a frame");
    write_file(path("text.zlt"), "text, not a frame");
    write_file(path("truncated.zlt"), truncated);
    write_file(path("flipped.zlt"), flipped);
    write_file(path("damaged.zlt"), damaged);
    // Taken once all inputs exist. Comparing against it after each run shows up a leftover output
    // or temporary file as well as a deleted input.
    const std::vector<std::string> before = directory_listing();
    for (const auto& c : cases) {
        const ToolRun run = zeltra(c.arguments, "not a frame");
        EXPECT_EQ(run.exit_code, 1) << c.message;
        EXPECT_EQ(run.error, c.message);
        EXPECT_EQ(directory_listing(), before) << c.message;
    }
    // The listing compares names alone, so the contents of the file that was in the way are
    // checked separately.
    EXPECT_EQ(read_file(path("plain.zlt")), "plain, not a frame");
}

TEST_F(Errors, GoesOnWithTheOtherFilesAndExitsOne) {
    write_file(path("good"), "good");
    // The missing file comes first, so good.zlt can exist only if the tool went on after the
    // error.
    const ToolRun run = zeltra({path("missing"), path("good")});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.error, "zeltra: " + path("missing") + ": No such file or directory\n");
    EXPECT_EQ(directory_listing(), (std::vector<std::string>{"good", "good.zlt"}));
}

TEST_F(Errors, BadCommandLinesExitTwoAndTouchNothing) {
    write_file(path("a"), "a");
    write_file(path("b"), "b");
    // Each case gives the first line of the error; the second is the same for all and is added
    // below. Some cases pin down how arguments are read: -T takes the following "-1" as its value
    // rather than as level 1, -99 is one number rather than two levels, and --lev is completed to
    // --level.
    const struct {
        std::vector<std::string> arguments;
        std::string first_line;
    } cases[] = {
        {{"-x", path("a")}, "zeltra: invalid option -- 'x'"},
        {{"--frobnicate", path("a")}, "zeltra: unrecognized option '--frobnicate'"},
        {{path("a"), "-T"}, "zeltra: option requires an argument -- 'T'"},
        {{path("a"), "-kT"}, "zeltra: option requires an argument -- 'T'"},
        {{path("a"), "--threads"}, "zeltra: option '--threads' requires an argument"},
        {{path("a"), "--lev"}, "zeltra: option '--level' requires an argument"},
        {{"--stdout=x", path("a")}, "zeltra: option '--stdout' doesn't allow an argument"},
        {{"--rm=yes", path("a")}, "zeltra: option '--rm' doesn't allow an argument"},
        {{"--b", path("a")}, "zeltra: option '--b' is ambiguous; possibilities: '--best' '--block-size'"},
        {{"--level=0", path("a")}, "zeltra: invalid level 0 (1 to " + std::to_string(ZELTRA_MAX_LEVEL) + ")"},
        {{"--level=fast", path("a")}, "zeltra: invalid level 'fast' (1 to " + std::to_string(ZELTRA_MAX_LEVEL) + ")"},
        {{"-b13", path("a")}, "zeltra: invalid level 13 (1 to " + std::to_string(ZELTRA_MAX_LEVEL) + ")"},
        {{"-b5", "-e3", path("a")}, "zeltra: the last benchmark level (-e3) is below the first (5)"},
        {{"-e3", path("a")}, "zeltra: -e and -i go with -b"},
        {{"-b", "-ix", path("a")}, "zeltra: invalid benchmark time 'x' (seconds)"},
        {{"-S", "", path("a")}, "zeltra: invalid suffix ''"},
        {{"--suffix=a/b", path("a")}, "zeltra: invalid suffix 'a/b'"},
        {{"-r", "-o", path("c"), path("a")}, "zeltra: --output and --recursive exclude each other"},
        {{"-0", path("a")}, "zeltra: invalid level 0 (1 to " + std::to_string(ZELTRA_MAX_LEVEL) + ")"},
        {{"-99", path("a")}, "zeltra: invalid level 99 (1 to " + std::to_string(ZELTRA_MAX_LEVEL) + ")"},
        {{"-T", "-1", path("a")}, "zeltra: invalid thread count '-1'"},
        {{"-B", "63K", path("a")}, "zeltra: invalid block size '63K' (64K to 256M)"},
        {{"-B", "257M", path("a")}, "zeltra: invalid block size '257M' (64K to 256M)"},
        {{"-B", "1G", path("a")}, "zeltra: invalid block size '1G' (64K to 256M)"},
        {{"-M", "1T", path("a")}, "zeltra: invalid memory size '1T' (bytes, K, M or G; 0 for no limit)"},
        {{"--memory=64MB", path("a")}, "zeltra: invalid memory size '64MB' (bytes, K, M or G; 0 for no limit)"},
        {{"-o", path("c"), path("a"), path("b")}, "zeltra: --output takes a single input"},
    };
    for (const auto& c : cases) {
        const ToolRun run = zeltra(c.arguments);
        EXPECT_EQ(run.exit_code, 2) << c.first_line;
        EXPECT_EQ(run.error, c.first_line + "\nTry 'zeltra --help' for more information.\n");
        // In several cases a valid file name stands before the bad option, so the whole command
        // line has to be checked before work on the first file begins.
        EXPECT_EQ(directory_listing(), (std::vector<std::string>{"a", "b"})) << c.first_line;
    }
}

TEST_F(Errors, CutAndFlippedFramesFailOrDecodeExactly) {
    // Must be built from the same calls as in small_frame, since decoded files are compared with
    // it below.
    const std::string content = sample_bytes(2 * 65536) + random_bytes(300, 4);
    const std::string frame = small_frame();
    std::vector<std::size_t> positions;
    for (std::size_t i = 0; i < 24; ++i) positions.push_back(i);  // the header and the first prefix
    // Samples the rest of the frame at about 40 evenly spaced places, as each position costs two
    // runs of the tool. The raw block alone has 300 bytes, so the step is at least 7 and the loop
    // ends.
    for (std::size_t i = 24; i < frame.size(); i += frame.size() / 40) positions.push_back(i);
    positions.push_back(frame.size() - 1);
    for (const std::size_t at : positions) {
        // Keeps the bytes before the position: at 0 the file is empty, and at the last position a
        // single byte is missing. Each such file must fail, with no partial output.
        write_file(path("cut.zlt"), frame.substr(0, at));
        const ToolRun cut = zeltra({"-d", path("cut.zlt")});
        EXPECT_EQ(cut.exit_code, 1) << "cut at " << at;
        EXPECT_EQ(directory_listing(), std::vector<std::string>{"cut.zlt"}) << "cut at " << at;

        std::string flipped = frame;
        // The bit changes with the position, so neighbouring bytes are hit in different places:
        // byte 10 gets bit 2 flipped, byte 15 bit 7.
        flipped[at] ^= static_cast<char>(1 << (at % 8));
        write_file(path("flip.zlt"), flipped);
        // Removed before the second run so that the listing at the end of the loop holds flip.zlt
        // alone.
        std::filesystem::remove(path("cut.zlt"));
        const ToolRun run = zeltra({"-d", path("flip.zlt")});
        // A flip may go unnoticed provided the content comes out exactly right; wrong output with
        // exit code 0 is what this test guards against.
        if (run.exit_code == 0) {
            // Only bits no reader looks at, such as a block's padding, may change.
            EXPECT_TRUE(read_file(path("flip")) == content) << "flip at " << at;
            // Leaves both branches with the same directory, which the check after them relies on.
            std::filesystem::remove(path("flip"));
        } else {
            EXPECT_EQ(run.exit_code, 1) << "flip at " << at;
            // rfind from position 0 tests for a prefix. The reason after the file name depends on
            // which byte was hit, so it is left open.
            EXPECT_EQ(run.error.rfind("zeltra: " + path("flip.zlt") + ": ", 0), 0u) << run.error;
        }
        EXPECT_EQ(directory_listing(), std::vector<std::string>{"flip.zlt"}) << "flip at " << at;
        std::filesystem::remove(path("flip.zlt"));
    }
}

// A pseudo-terminal for a child's standard stream.
struct Terminal {
    // The device can be opened only after grantpt and unlockpt. O_NOCTTY keeps the terminal from
    // becoming the controlling terminal of the test process, and O_CLOEXEC keeps these descriptors
    // from leaking into programs it starts.
    Terminal() {
        controller = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        EXPECT_GE(controller, 0);
        EXPECT_EQ(::grantpt(controller), 0);
        EXPECT_EQ(::unlockpt(controller), 0);
        device = ::open(::ptsname(controller), O_RDWR | O_NOCTTY | O_CLOEXEC);
        EXPECT_GE(device, 0);
    }
    ~Terminal() {
        ::close(device);
        ::close(controller);
    }
    // Has to stay open for as long as a child uses device: closing it hangs up the terminal, and
    // writes to the device then fail.
    int controller;
    int device;
};

TEST_F(Errors, CompressedDataNeverGoesToOrComesFromATerminal) {
    write_file(path("data"), "data");
    const driver_test::DriverOptions options{temporary_directory(), {}};
    Terminal terminal;
    // terminal_input chooses which stream of the child is the terminal: standard input if true,
    // standard output if false.
    struct Case {
        std::vector<std::string> arguments;
        bool terminal_input;
        int exit_code;
        std::string message;
    };
    // The last case forces the output through. Nobody reads the controller, so the output must fit
    // the terminal's own buffer, which the frame of a four-byte file easily does.
    const Case cases[] = {
        {{"-c", path("data")}, false, 1,
         "zeltra: " + path("data") + ": refusing to write compressed data to a terminal; use -f to force\n"},
        {{"-d"}, true, 1, "zeltra: (stdin): refusing to read compressed data from a terminal; use -f to force\n"},
        {{"-cf", path("data")}, false, 0, ""},
    };
    for (const Case& c : cases) {
        int error_pipe[2];
        ASSERT_EQ(::pipe2(error_pipe, O_CLOEXEC), 0);
        // Standard error goes to the pipe, so the message can be read apart from what reaches the
        // terminal.
        const driver_test::ChildStreams streams{c.terminal_input ? terminal.device : -1,
                                                c.terminal_input ? -1 : terminal.device, error_pipe[1]};
        const pid_t child = driver_test::start_program(tool_path(), c.arguments, options, streams);
        ::close(error_pipe[1]);
        // The parent's copy of the write end is closed first, or the end of the pipe would never
        // come. Reading before waiting keeps the child from blocking on a full pipe.
        EXPECT_EQ(driver_test::read_until_end(error_pipe[0]), c.message);
        ::close(error_pipe[0]);
        EXPECT_EQ(driver_test::wait_for_exit(child), c.exit_code) << c.message;
    }
}

// A failed write names the output, the file or "(stdout)", not the input.
TEST_F(Errors, FailedWritesNameTheOutput) {
    write_file(path("data"), sample_bytes(100000));
    // Every write to /dev/full fails with ENOSPC, which stands in for a full disk. Systems without
    // the device skip the test.
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    if (full < 0) GTEST_SKIP() << "no /dev/full";
    // Creates data.zlt for the decompressing and listing cases below; without it they would fail
    // for another reason.
    ASSERT_EQ(zeltra({path("data")}).exit_code, 0);
    // Compressing, decompressing and listing each write to standard output. The first element
    // names its type because the type of the list cannot be deduced from bare braces.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"-c", path("data")}, {"-dc", path("data.zlt")}, {"-l", path("data.zlt")}}) {
        int error_pipe[2];
        ASSERT_EQ(::pipe2(error_pipe, O_CLOEXEC), 0);
        const pid_t child = driver_test::start_program(tool_path(), arguments,
                                                       driver_test::DriverOptions{temporary_directory(), {}},
                                                       driver_test::ChildStreams{-1, full, error_pipe[1]});
        ::close(error_pipe[1]);
        EXPECT_EQ(driver_test::read_until_end(error_pipe[0]), "zeltra: (stdout): No space left on device\n");
        ::close(error_pipe[0]);
        EXPECT_EQ(driver_test::wait_for_exit(child), 1) << arguments[0];
    }
    ::close(full);

    // A file output that outgrows the file size limit: the shell's ulimit -f
    // counts blocks of 512 or 1024 bytes, far below the frame's size.
    write_file(path("big"), random_bytes(100000, 6));
    // The shell takes the tool's path as $0 and the file as "$@", and exec puts the tool in its
    // place with the limit still set. An ignored signal stays ignored across exec, so crossing the
    // limit makes the write fail with EFBIG instead of killing the tool with SIGXFSZ.
    const ToolRun big = run_program("/bin/sh", {"-c", "ulimit -f 8; trap '' XFSZ; exec \"$0\" \"$@\"", tool_path(),
                                                path("big")},
                                    "", driver_test::DriverOptions{temporary_directory(), {}});
    EXPECT_EQ(big.exit_code, 1);
    EXPECT_EQ(big.error, "zeltra: " + path("big.zlt") + ": File too large\n");
    // Neither a partial big.zlt nor a temporary file remains; data.zlt comes from the first half
    // of the test.
    EXPECT_EQ(directory_listing(), (std::vector<std::string>{"big", "data", "data.zlt"}));
}

TEST_F(Errors, InterruptAndTerminateRemoveTheTemporaryFile) {
    for (const int signal_number : {SIGINT, SIGTERM}) {
        // The pipe serves as standard input and its write end stays open, so the tool sees no end
        // of input and stays in the middle of its work until the signal comes.
        int input[2];
        ASSERT_EQ(::pipe2(input, O_CLOEXEC), 0);
        const pid_t child = driver_test::start_program(
            tool_path(), {"-o", path("out.zlt")}, driver_test::DriverOptions{temporary_directory(), {}},
            driver_test::ChildStreams{input[0], -1, -1});
        ::close(input[0]);
        const std::string part = sample_bytes(100000);
        // A Linux pipe holds 65536 bytes by default, so this write returns only after the child
        // has read at least 34464 of the 100000: by then it is running.
        ASSERT_EQ(::write(input[1], part.data(), part.size()), static_cast<ssize_t>(part.size()));
        // The tool is writing: its temporary file is there, the output is not.
        std::vector<std::string> listing;
        // Polls for up to 500 times 10 ms, five seconds, and stops as soon as a file appears.
        for (int i = 0; i < 500 && listing.empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            listing = directory_listing();
        }
        // An ASSERT, because listing[0] is read next and the poll may have run out with nothing
        // found.
        ASSERT_EQ(listing.size(), 1u);
        // The temporary file is a hidden one named after the output; what follows the prefix is
        // not pinned down.
        EXPECT_EQ(listing[0].rfind(".out.zlt.", 0), 0u) << listing[0];
        ::kill(child, signal_number);
        // The write end is still open here, so the signal and not the end of input ended the tool.
        // It has to die by the signal after cleaning up, rather than exit with a code, so that a
        // calling shell sees the interruption.
        EXPECT_EQ(driver_test::wait_for_exit(child), -1) << "ended by the signal";
        ::close(input[1]);
        EXPECT_TRUE(directory_listing().empty()) << signal_number;
    }
}

}  // namespace
}  // namespace zeltra::cli_test

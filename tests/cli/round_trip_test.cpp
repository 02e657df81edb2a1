// Files, standard input and several inputs go through zeltra and come back
// byte for byte, with their permission bits and modification time.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <random>

#include "support/frame_pieces.h"
#include "support/tool_process.h"

namespace zeltra::cli_test {
namespace {

using driver_test::read_file;
using driver_test::write_file;

class RoundTrip : public ToolTest {};

// On failure the zeroed status is returned and the test goes on, with the failure recorded.
struct stat status_of(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status;
}

// A failed ASSERT leaves only this helper, not the calling test. The same time is set for access
// and modification.
void set_mode_and_time(const std::string& path, mode_t mode, std::time_t seconds, long nanoseconds) {
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    const struct timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// The mask drops the file type and keeps the permission, set-id and sticky bits. Nanoseconds are
// compared too, so a time cut to whole seconds fails.
void expect_same_mode_and_time(const std::string& expected, const std::string& actual) {
    const struct stat a = status_of(expected);
    const struct stat b = status_of(actual);
    EXPECT_EQ(a.st_mode & 07777, b.st_mode & 07777) << actual;
    EXPECT_EQ(a.st_mtim.tv_sec, b.st_mtim.tv_sec) << actual;
    EXPECT_EQ(a.st_mtim.tv_nsec, b.st_mtim.tv_nsec) << actual;
}

// With 64K blocks, 3 * 65536 + 7 bytes end in a block of only 7, and 70000 bytes of noise make one
// full block and one of 4464. The empty and one-byte files cover the smallest inputs.
TEST_F(RoundTrip, FilesComeBackWithTheirModeAndTime) {
    const struct {
        const char* name;
        std::string content;
    } cases[] = {
        {"empty", ""},
        {"one byte", "x"},
        {"one block", sample_bytes(65536)},
        {"several blocks", sample_bytes(3 * 65536 + 7)},
        {"noise", random_bytes(70000, 1)},
    };
    for (const auto& c : cases) {
        const std::string original = path("data");
        write_file(original, c.content);
        // A time in 2001 cannot be matched by a file that was just written, so the tool must have
        // copied it.
        set_mode_and_time(original, 0640, 1000000000, 123456789);

        const ToolRun compressed = zeltra({"-B", "64K", original});
        EXPECT_EQ(compressed.exit_code, 0) << c.name << compressed.error;
        EXPECT_EQ(compressed.output + compressed.error, "") << c.name;
        EXPECT_EQ(read_file(original), c.content) << c.name << ": the input is kept";
        expect_same_mode_and_time(original, original + ".zlt");

        // Renaming frees the name for the decompressed file and keeps the mode and time of the
        // original, which serve as the reference below.
        ASSERT_EQ(std::rename(original.c_str(), path("kept").c_str()), 0);
        const ToolRun decompressed = zeltra({"-d", original + ".zlt"});
        EXPECT_EQ(decompressed.exit_code, 0) << c.name << decompressed.error;
        EXPECT_EQ(decompressed.output + decompressed.error, "") << c.name;
        EXPECT_TRUE(read_file(original) == c.content) << c.name;
        expect_same_mode_and_time(path("kept"), original);
        EXPECT_EQ(directory_listing(), (std::vector<std::string>{"data", "data.zlt", "kept"})) << c.name;
        // Each case uses the same names, and a data.zlt left over would make the next compression
        // refuse to overwrite it.
        std::filesystem::remove(original);
        std::filesystem::remove(original + ".zlt");
        std::filesystem::remove(path("kept"));
    }
}

// No file name and "-" both mean standard input. For the way back -d goes in front, so {"-c", "-"}
// becomes {"-d", "-c", "-"}.
TEST_F(RoundTrip, StandardInputToStandardOutput) {
    const std::string content = sample_bytes(200000);
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{}, {"-"}, {"-c", "-"}}) {
        const ToolRun compressed = zeltra(arguments, content);
        ASSERT_EQ(compressed.exit_code, 0) << compressed.error;
        // The hex escape ends before the Z, which is no hex digit, so the literal has exactly four
        // bytes.
        EXPECT_EQ(compressed.output.substr(0, 4), "\x89ZLT");
        std::vector<std::string> back = arguments;
        back.insert(back.begin(), "-d");
        const ToolRun decompressed = zeltra(back, compressed.output);
        EXPECT_EQ(decompressed.exit_code, 0) << decompressed.error;
        EXPECT_TRUE(decompressed.output == content);
    }
    EXPECT_EQ(zeltra({"-d"}, zeltra({}, "").output).output, "") << "an empty input";
}

// The 755459 bytes make 12 blocks, enough to keep eight threads busy, and their order in the
// output must not depend on which is done first. The two runs also spell the same options
// differently: "-T 1" and "-T8", "-B 64K" and "--block-size=64K".
TEST_F(RoundTrip, SameBytesOnOneAndOnEightThreads) {
    write_file(path("data"), sample_bytes(10 * 65536 + 99) + random_bytes(100000, 2));
    const ToolRun one = zeltra({"-c", "-T", "1", "-B", "64K", path("data")});
    const ToolRun eight = zeltra({"-c", "-T8", "--block-size=64K", path("data")});
    ASSERT_EQ(one.exit_code, 0);
    EXPECT_TRUE(one.output == eight.output);
    const ToolRun back = zeltra({"-dc", "-T8"}, one.output);
    EXPECT_TRUE(back.output == read_file(path("data")));
}

// The frame interface, cut anywhere and on any threads, writes what the tool
// writes: for a file, whose size goes into the header, and for a pipe.
TEST_F(RoundTrip, TheFrameInterfaceWritesTheToolsBytes) {
    const std::string content = sample_bytes(5 * 65536 + 99) + random_bytes(70000, 5);
    write_file(path("data"), content);
    const std::vector<std::uint8_t> bytes(content.begin(), content.end());
    std::mt19937 generator(3);
    // Piece sizes run from 1 to 200000 bytes, capped at what is left, so a piece may end inside a
    // block or span several. The generator is shared by all encodings: the fixed seed makes the
    // cuts repeatable, yet each encoding gets different ones.
    const auto piece = [&generator](std::size_t left) {
        return std::min(left, std::uniform_int_distribution<std::size_t>(1, 200000)(generator));
    };
    for (const int level : {1, 6}) {
        const std::string flag = "-" + std::to_string(level);
        const ToolRun file = zeltra({"-c", flag, "-B", "64K", path("data")});
        const ToolRun pipe = zeltra({"-c", flag, "-B", "64K"}, content);
        for (const unsigned threads : {1u, 8u}) {
            zeltra_frame_options options;
            zeltra_frame_options_default(&options);
            options.level = level;
            options.block_size = 64 << 10;
            options.threads = threads;
            // This encoding has to come before content_size is set, because it is compared with
            // the tool's output for a pipe, whose size is not known at the start.
            const frame_test::Encoded unknown = frame_test::encode_in_pieces(bytes, options, piece);
            options.content_size = bytes.size();
            const frame_test::Encoded known = frame_test::encode_in_pieces(bytes, options, piece);
            EXPECT_TRUE(std::string(known.frame.begin(), known.frame.end()) == file.output) << level << " " << threads;
            EXPECT_TRUE(std::string(unknown.frame.begin(), unknown.frame.end()) == pipe.output) << level << " " << threads;
        }
    }
}

// Each input becomes a frame of its own, and -d has to read on after the end of the first one.
TEST_F(RoundTrip, SeveralInputsToStandardOutputDecodeAsTheirConcatenation) {
    write_file(path("a"), sample_bytes(1000));
    write_file(path("b"), random_bytes(500, 3));
    const ToolRun both = zeltra({"-c", path("a"), path("b")});
    ASSERT_EQ(both.exit_code, 0) << both.error;
    // Equal sizes and seeds give equal bytes, so the expected content can be made anew.
    EXPECT_TRUE(zeltra({"-d"}, both.output).output == sample_bytes(1000) + random_bytes(500, 3));
}

// The name packed has no .zlt suffix, which decompression accepts only with -c or -o; both ways
// are used here. In "-dfo" the o comes last, so the next argument is its value and packed is the
// input.
TEST_F(RoundTrip, OutputOptionUnzeltraAndCombinedShortOptions) {
    const std::string content = sample_bytes(5000);
    write_file(path("data"), content);
    ASSERT_EQ(zeltra({"-9kq", "-o", path("packed"), path("data")}).exit_code, 0);
    // The member zeltra() runs only the main tool, so unzeltra is started directly. It
    // decompresses without being given -d.
    const ToolRun unpacked = run_program(unzeltra_path(), {"-c", path("packed")}, "",
                                         driver_test::DriverOptions{temporary_directory(), {}});
    EXPECT_EQ(unpacked.exit_code, 0) << unpacked.error;
    EXPECT_TRUE(unpacked.output == content);
    ASSERT_EQ(zeltra({"-dfo", path("data"), path("packed")}).exit_code, 0) << "-f replaces data";
    EXPECT_TRUE(read_file(path("data")) == content);
}

// The middle run fails because data already exists, and data.zlt must survive it despite --rm. The
// last run with -f then replaces "other" by the "abc" from the frame, and only then may the frame
// go.
TEST_F(RoundTrip, RemoveInputsOnlyAfterSuccess) {
    write_file(path("data"), "abc");
    ASSERT_EQ(zeltra({"--rm", path("data")}).exit_code, 0);
    EXPECT_EQ(directory_listing(), std::vector<std::string>{"data.zlt"});
    write_file(path("data"), "other");
    EXPECT_EQ(zeltra({"--rm", "-d", path("data.zlt")}).exit_code, 1) << "data exists";
    EXPECT_EQ(directory_listing(), (std::vector<std::string>{"data", "data.zlt"}));
    EXPECT_EQ(zeltra({"--rm", "-df", path("data.zlt")}).exit_code, 0);
    EXPECT_EQ(directory_listing(), std::vector<std::string>{"data"});
    EXPECT_EQ(read_file(path("data")), "abc");
}

// Three full blocks give 196608 bytes, the figure that the listing and the verbose message must
// both show.
TEST_F(RoundTrip, TestListAndVerboseModes) {
    write_file(path("data"), sample_bytes(3 * 65536));
    ASSERT_EQ(zeltra({"-B", "64K", path("data")}).exit_code, 0);
    const std::string frame = path("data.zlt");
    const ToolRun tested = zeltra({"-t", frame});
    EXPECT_EQ(tested.exit_code, 0);
    EXPECT_EQ(tested.output + tested.error, "");

    const ToolRun listed = zeltra({"-l", frame});
    EXPECT_EQ(listed.exit_code, 0) << listed.error;
    const std::string size = std::to_string(read_file(frame).size());
    EXPECT_EQ(listed.output.substr(0, listed.output.find('\n')),
              "  compressed  uncompressed  ratio  blocks  check                   name");
    // The spaces are part of the check: eight of them and six digits fill the 14 characters of the
    // uncompressed column, and seven and one digit the 8 of the blocks column.
    EXPECT_NE(listed.output.find(size + "        196608 "), std::string::npos) << listed.output;
    EXPECT_NE(listed.output.find("       3  XXH64 "), std::string::npos) << listed.output;

    // The verbose report goes to standard error, so standard output stays free for data.
    const ToolRun verbose = zeltra({"-tv", frame});
    EXPECT_EQ(verbose.error, frame + ": OK, 196608 bytes in 3 blocks\n");
}

}  // namespace
}  // namespace zeltra::cli_test

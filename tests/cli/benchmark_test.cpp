// -b: a line per file and level, as zstd -b prints it, with the sizes the
// tool writes.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "support/tool_process.h"

namespace zeltra::cli_test {
namespace {

using driver_test::write_file;

class Benchmark : public ToolTest {};

// One parsed line, its fields in the order they are printed. Speeds are in MB/s.
struct BenchmarkLine {
    int level = 0;
    std::string name;
    std::size_t size = 0;
    std::size_t compressed = 0;
    double times = 0;  // size / compressed
    double compress_speed = 0;
    double decompress_speed = 0;
};

// The lines of -b, as " 6#name :  size ->  compressed (x3.202),  21.4 MB/s,  650.2 MB/s".
std::vector<BenchmarkLine> parse(const std::string& output) {
    std::vector<BenchmarkLine> lines;
    std::istringstream stream(output);
    for (std::string text; std::getline(stream, text);) {
        BenchmarkLine line;
        char name[512];
        // A space in the format matches any run of spaces, including none, so column padding does
        // not matter. %511s leaves room for the terminator in name and stops at white space, so a
        // path with a space in it would not parse.
        const int fields = std::sscanf(text.c_str(), "%d#%511s :%zu ->%zu (x%lf), %lf MB/s, %lf MB/s", &line.level,
                                       name, &line.size, &line.compressed, &line.times, &line.compress_speed,
                                       &line.decompress_speed);
        EXPECT_EQ(fields, 7) << text;
        line.name = name;
        lines.push_back(line);
    }
    return lines;
}

TEST_F(Benchmark, ALinePerFileAndLevelWithTheSizeTheToolWrites) {
    // With 64K blocks the text takes three blocks and the noise two, so both files span more than
    // one block.
    write_file(path("text"), sample_bytes(150000));
    write_file(path("noise"), random_bytes(70000, 10));
    // Each case pairs options with the levels they should select: a range from -b to -e, level 6
    // when none is given, or the level of another option placed before or after a bare -b.
    const struct {
        std::vector<std::string> arguments;
        std::vector<int> levels;
    } cases[] = {
        {{"-b1", "-e3"}, {1, 2, 3}},
        {{"-b"}, {6}},
        {{"-9", "-b"}, {9}},
        {{"-b", "--best"}, {12}},
        {{"-b4", "-e4", "-T1"}, {4}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = c.arguments;
        // -i0 asks for zero seconds of measuring, which keeps the test short. The block size must
        // match that of the comparison run below, as it affects the compressed size.
        for (const char* more : {"-i0", "-B", "64K"}) arguments.push_back(more);
        arguments.push_back(path("text"));
        arguments.push_back(path("noise"));
        const ToolRun run = zeltra(arguments);
        EXPECT_EQ(run.exit_code, 0) << run.error;
        EXPECT_EQ(run.error, "");
        const std::vector<BenchmarkLine> lines = parse(run.output);
        // The loop derives file and level from a line's index, which means nothing if the count is
        // off.
        ASSERT_EQ(lines.size(), 2 * c.levels.size()) << run.output;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const BenchmarkLine& line = lines[i];
            const std::string file = path(i < c.levels.size() ? "text" : "noise");
            EXPECT_EQ(line.level, c.levels[i % c.levels.size()]) << run.output;
            EXPECT_EQ(line.name, file);
            const std::string level = "-" + std::to_string(line.level);
            // Compresses the file for real at the same level and counts every byte written.
            EXPECT_EQ(line.compressed, zeltra({"-c", level, "-B", "64K", file}).output.size()) << run.output;
            EXPECT_EQ(line.size, file == path("text") ? 150000u : 70000u);
            // The ratio is printed with three decimals, so rounding may move it by half of the
            // last one.
            EXPECT_NEAR(line.times, static_cast<double>(line.size) / static_cast<double>(line.compressed), 0.0005);
            EXPECT_GT(line.compress_speed, 0);
            EXPECT_GT(line.decompress_speed, 0);
        }
    }
}

TEST_F(Benchmark, StandardInputAndAMissingFile) {
    // Without a file argument the benchmark reads standard input and prints "(stdin)" as the name.
    const ToolRun piped = zeltra({"-b2", "-i0"}, sample_bytes(10000));
    EXPECT_EQ(piped.exit_code, 0) << piped.error;
    const std::vector<BenchmarkLine> lines = parse(piped.output);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].name, "(stdin)");
    EXPECT_EQ(lines[0].size, 10000u);

    // A file that cannot be opened gets no benchmark line, just the error and exit code 1.
    const ToolRun missing = zeltra({"-b", "-i0", path("missing")});
    EXPECT_EQ(missing.exit_code, 1);
    EXPECT_EQ(missing.output, "");
    EXPECT_EQ(missing.error, "zeltra: " + path("missing") + ": No such file or directory\n");
}

}  // namespace
}  // namespace zeltra::cli_test

// --seekable and -d --range: the bytes of a range, with or without a seek
// table, from a file of several frames, with a dictionary, of a compact
// frame; what the tool refuses.
#include <gtest/gtest.h>

#include "support/tool_process.h"

namespace zeltra::cli_test {
namespace {

using driver_test::read_file;
using driver_test::write_file;

// Compresses known content, asks the tool for a range and compares the output with the same
// substring of the content. Positions count bytes of content, not of the compressed file, and run
// on from one frame to the next. The start is included and the end is not. Most ranges are placed
// across a block or frame border, where a wrong offset would show. The last test covers requests
// that must fail, with exit code 2 for a wrong command line and 1 for an input that cannot serve a
// range.
class Range : public ToolTest {};

TEST_F(Range, WritesTheBytesOfTheRangeWithOrWithoutATable) {
    // 196608 + 70000 = 266608 bytes. The tail needs two blocks, 65536 and 4464 bytes, which makes
    // five in all.
    const std::string content = sample_bytes(3 * 65536) + random_bytes(70000, 3);
    const std::string seekable = zeltra({"-c", "-B", "64K", "--seekable"}, content).output;
    const std::string plain = zeltra({"-c", "-B", "64K"}, content).output;
    ASSERT_EQ(seekable.size(), plain.size() + 8 + 12 + 8 * 7);  // 5 blocks, the header and the trailer
    // Two frames back to back, the first with its own table, indexed by walking.
    write_file(path("two.zlt"), seekable + plain);
    write_file(path("s.zlt"), seekable);
    write_file(path("p.zlt"), plain);
    const std::string twice = content + content;
    // 65530-65540 takes 6 bytes from the first block and 4 from the second. 5-5 is empty yet
    // valid, 266000- yields the last 608 bytes, and 0-1G ends quietly at the end of the content.
    const struct {
        const char* range;
        std::size_t first, size;
    } cases[] = {{"0-1", 0, 1}, {"65530-65540", 65530, 10}, {"1K-2K", 1024, 1024}, {"5-5", 5, 0},
                 {"266000-", 266000, content.size() - 266000}, {"0-1G", 0, content.size()}};
    for (const auto& c : cases) {
        for (const char* name : {"s.zlt", "p.zlt"}) {
            const ToolRun run = zeltra({"-dc", std::string("--range=") + c.range, path(name)});
            EXPECT_EQ(run.exit_code, 0) << run.error;
            EXPECT_EQ(run.output, content.substr(c.first, c.size)) << name << " " << c.range;
        }
    }
    // Bytes 266605 to 266611: the last three of the first frame and the first three of the second.
    const ToolRun across = zeltra({"-dc", "--range=" + std::to_string(content.size() - 3) + "-" +
                                              std::to_string(content.size() + 3), path("two.zlt")});
    EXPECT_EQ(across.output, twice.substr(content.size() - 3, 6));
    // The tool's default output is without a table.
    EXPECT_EQ(zeltra({"-c", "-B", "64K", "--seekable", "--no-seekable"}, content).output, plain);
    // Plain decompression passes over the table, and none of it reaches the output.
    EXPECT_EQ(zeltra({"-dc"}, seekable).output, content);
    EXPECT_NE(zeltra({"-lv", path("s.zlt")}).output.find("variant 14 (seek table, 7 entries)"), std::string::npos);
}

TEST_F(Range, ReadsWithADictionaryAndCompactFrames) {
    const std::string dict = sample_bytes(30000);
    write_file(path("dict"), dict);
    // A dictionary of another length, for the refusal below.
    write_file(path("other"), sample_bytes(30001));
    const std::string content = sample_bytes(2 * 65536 + 500);
    const std::string small = dict.substr(1000, 3000);
    write_file(path("small"), small);
    const ToolRun compact = zeltra({"-c", "--compact", "-D", path("dict"), path("small")});
    ASSERT_EQ(compact.exit_code, 0) << compact.error;
    // A compact frame, then a frame with a table of its own (read by the walk).
    write_file(path("d.zlt"), compact.output + zeltra({"-c", "-B", "64K", "--seekable", "-D", path("dict")}, content).output);
    const std::string all = small + content;
    // The first frame holds 3000 bytes, so this asks for 68530-68540, which crosses the first
    // block border inside the second frame. 2990-3010 takes ten bytes from either frame.
    const std::string range = "--range=" + std::to_string(small.size() + 65530) + "-" + std::to_string(small.size() + 65540);
    for (const std::string& r : {range, std::string("--range=2990-3010"), std::string("--range=0-")}) {
        const ToolRun run = zeltra({"-dc", r, "-D", path("dict"), path("d.zlt")});
        EXPECT_EQ(run.exit_code, 0) << run.error;
        // "--range=" has 8 characters, and stoul stops at the dash after the number. The search
        // for that dash starts at 8 too, past the dashes of the option itself. An open end means
        // the end of all.
        const std::size_t from = std::stoul(r.substr(8));
        const std::size_t to = r.back() == '-' ? all.size() : std::stoul(r.substr(r.find('-', 8) + 1));
        EXPECT_EQ(run.output, all.substr(from, to - from)) << r;
    }
    const struct {
        std::vector<std::string> dictionary;
        std::string error;
    } refusals[] = {{{}, "compressed with a dictionary: give it with -D DICT"},
                    {{"-D", path("other")}, "compressed with another dictionary than -D gives"}};
    for (const auto& r : refusals) {
        std::vector<std::string> args = {"-dc", "--range=0-10", path("d.zlt")};
        // These options follow the file name, so the tool has to accept them there as well.
        args.insert(args.end(), r.dictionary.begin(), r.dictionary.end());
        const ToolRun run = zeltra(args);
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_EQ(run.error, "zeltra: " + path("d.zlt") + ": " + r.error + "\n");
        EXPECT_EQ(run.output, "");
    }
}

TEST_F(Range, RefusesWhatItCannotRead) {
    write_file(path("a.zlt"), zeltra({"-c", "--seekable"}, "some content").output);
    // 5-2 is refused for running backwards, while 5-5 is accepted above. The last case feeds a
    // sound seekable file through standard input: the bytes would do, but the input is not a
    // regular file.
    const struct {
        std::vector<std::string> args;
        std::string input, error;
        int exit_code;
    } cases[] = {
        {{"--range=1-2", path("a.zlt")}, "", "zeltra: --range goes with -d\n", 2},
        {{"-d", "--range=5-2", path("a.zlt")}, "", "zeltra: invalid range '5-2' (A-B or A-, bytes, K, M or G)\n", 2},
        {{"-d", "--range=x", path("a.zlt")}, "", "zeltra: invalid range 'x' (A-B or A-, bytes, K, M or G)\n", 2},
        {{"-dc", "--range=1-2"}, read_file(path("a.zlt")), "zeltra: (stdin): --range needs a regular file\n", 1},
    };
    for (const auto& c : cases) {
        const ToolRun run = zeltra(c.args, c.input);
        EXPECT_EQ(run.exit_code, c.exit_code) << c.args[0];
        // Compares the beginning only, so more text may follow the message.
        EXPECT_EQ(run.error.substr(0, c.error.size()), c.error);
    }
}

}  // namespace
}  // namespace zeltra::cli_test

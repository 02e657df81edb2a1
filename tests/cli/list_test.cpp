// --list: a line per file under a header that comes with the first file
// listed whole, totals for several files, and with -v the frames and blocks.
#include <gtest/gtest.h>

#include <sstream>

#include "support/tool_process.h"

namespace zeltra::cli_test {
namespace {

using driver_test::read_file;
using driver_test::write_file;

// Compares the listing with expected text line by line: lines_of() splits what the tool printed,
// and the tests then check the number of lines and the columns that can be known beforehand. The
// inputs are built for a known block count, by choosing the content size and -B 64K. Checksums and
// most compressed sizes are not fixed in the tests; sizes are read back from the files and strings
// where they are needed. This header keeps its newline, so a split line gets one added before it
// is compared.
const char kHeader[] = "  compressed  uncompressed  ratio  blocks  check                   name\n";

class List : public ToolTest {};

// A final newline yields no empty last line, so the sizes checked below are counts of printed
// lines. Empty text gives an empty vector.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

TEST_F(List, HeaderOnlyWithAListedFileAndTotalsForSeveral) {
    // Three full blocks of 64 KiB here and one short block in b make the 4 blocks of the totals.
    write_file(path("a"), sample_bytes(3 * 65536));
    write_file(path("b"), random_bytes(1000, 8));
    ASSERT_EQ(zeltra({"-B", "64K", path("a"), path("b")}).exit_code, 0);
    std::string damaged = read_file(path("a.zlt"));
    // Only the end of the frame is lost. The listing still has to fail as a whole, without even a
    // header, as nothing was listed.
    damaged.resize(damaged.size() - 3);
    write_file(path("bad.zlt"), damaged);

    const ToolRun bad = zeltra({"-l", path("bad.zlt")});
    EXPECT_EQ(bad.exit_code, 1);
    EXPECT_EQ(bad.output, "");
    EXPECT_EQ(bad.error, "zeltra: " + path("bad.zlt") + ": unexpected end of file\n");

    const ToolRun one = zeltra({"-l", path("a.zlt")});
    EXPECT_EQ(lines_of(one.output).size(), 2u) << "no totals for one file:\n" << one.output;

    // The damaged file comes first, so the header has to wait for a.zlt. Four lines result:
    // header, a, b and totals.
    const ToolRun several = zeltra({"-l", path("bad.zlt"), path("a.zlt"), path("b.zlt")});
    EXPECT_EQ(several.exit_code, 1);
    EXPECT_EQ(several.error, bad.error);
    const std::vector<std::string> lines = lines_of(several.output);
    ASSERT_EQ(lines.size(), 4u) << several.output;
    EXPECT_EQ(lines[0] + "\n", kHeader);
    const std::size_t a_size = read_file(path("a.zlt")).size();
    const std::size_t b_size = read_file(path("b.zlt")).size();
    char totals[128];
    // The widths follow the columns of kHeader, with the check column blank. The damaged file adds
    // nothing: the content is 196608 + 1000 = 197608 bytes, and the ratio is compressed size over
    // content.
    std::snprintf(totals, sizeof totals, "%12zu %13d %6.3f %7d  %-22s  (totals)", a_size + b_size, 3 * 65536 + 1000,
                  static_cast<double>(a_size + b_size) / (3 * 65536 + 1000), 4, "");
    EXPECT_EQ(lines[3], totals);
}

TEST_F(List, VerboseShowsFramesAndBlocksAsTheyAreRead) {
    // Two frames: three blocks of 64 KiB, the last one raw; one block.
    const std::string first = zeltra({"-c", "-B", "64K"}, sample_bytes(2 * 65536) + random_bytes(1000, 9)).output;
    const std::string second = zeltra({"-c"}, "second").output;
    write_file(path("two.zlt"), first + second);
    const ToolRun run = zeltra({"-lv", path("two.zlt")});
    EXPECT_EQ(run.exit_code, 0) << run.error;
    const std::string name = path("two.zlt");
    const std::vector<std::string> lines = lines_of(run.output);
    // Six lines for frame 1 (its opening, the column heading, three blocks, its end), four for
    // frame 2 with its single block, then the header and the file's line.
    ASSERT_EQ(lines.size(), 12u) << run.output;
    EXPECT_EQ(lines[0], name + ": frame 1 at byte 0, block size 64K, no content size in the header");
    EXPECT_EQ(lines[1], "       block       at byte      stored     content  ratio  kind");
    // The first two columns are 12 and 14 characters wide, 26 together. Later columns hold
    // compressed sizes, which the test leaves open.
    EXPECT_EQ(lines[2].substr(0, 26), "           1            10") << "after the header of 10 bytes";
    EXPECT_EQ(lines[2].substr(lines[2].size() - 6), "zeltra");
    // Random bytes do not shrink, so the block is stored as it is: 1000 bytes for 1000, ratio
    // 1.000.
    EXPECT_EQ(lines[4].substr(26), "        1000        1000  1.000  raw");
    EXPECT_EQ(lines[5].rfind(name + ": frame 1 ends at byte " + std::to_string(first.size()) + ", 3 blocks, XXH64 ", 0),
              0u)
        << lines[5];
    EXPECT_EQ(lines[6], name + ": frame 2 at byte " + std::to_string(first.size()) +
                            ", block size 1M, no content size in the header");
    EXPECT_EQ(lines[7], lines[1]);
    EXPECT_EQ(lines[10] + "\n", kHeader);
    // "XXH64, 2 frames" has 15 characters; 7 spaces fill the column to 22 and 2 more separate it
    // from the name.
    const std::string check_and_name = "XXH64, 2 frames" + std::string(7 + 2, ' ') + name;
    EXPECT_EQ(lines[11].substr(lines[11].size() - check_and_name.size()), check_and_name);

    // A damaged file: the sound part, then the error; no line of its own.
    std::string damaged = first;
    // The raw block at the end holds 1000 bytes, so losing 500 leaves the two blocks before it
    // whole. They are printed as they are read, before the error is known.
    damaged.resize(damaged.size() - 500);
    write_file(path("cut.zlt"), damaged);
    const ToolRun cut = zeltra({"-lv", path("cut.zlt")});
    EXPECT_EQ(cut.exit_code, 1);
    EXPECT_EQ(lines_of(cut.output).size(), 4u) << "the frame and its first two blocks:\n" << cut.output;
    EXPECT_EQ(cut.error, "zeltra: " + path("cut.zlt") + ": unexpected end of file\n");
}

// Skippable frames, before and after a frame: listed with -lv, passed over
// by -d, -t and -l; one cut short is an unexpected end.
TEST_F(List, SkippableFramesAreListedAndPassedOver) {
    const std::string frame = zeltra({"-c"}, "content").output;
    // The length is passed because the bytes contain zeros, at which a plain C string would end. 4
    // + 4 + 5 = 13 bytes, which is where the frame after it starts.
    const std::string meta = std::string("\x85ZLS\x05\0\0\0hello", 13);
    const std::string empty = std::string("\x8FZLS\0\0\0\0", 8);
    write_file(path("meta.zlt"), meta + frame + empty);
    const std::string name = path("meta.zlt");
    const ToolRun run = zeltra({"-lv", name});
    EXPECT_EQ(run.exit_code, 0) << run.error;
    const std::vector<std::string> lines = lines_of(run.output);
    ASSERT_EQ(lines.size(), 8u) << run.output;
    EXPECT_EQ(lines[0], name + ": skippable frame at byte 0, variant 5, 5 bytes of data");
    EXPECT_EQ(lines[1].rfind(name + ": frame 1 at byte 13,", 0), 0u) << lines[1];
    EXPECT_EQ(lines[5], name + ": skippable frame at byte " + std::to_string(13 + frame.size()) +
                            ", variant 15, 0 bytes of data");
    EXPECT_EQ(zeltra({"-l", name}).exit_code, 0);
    EXPECT_EQ(zeltra({"-t", name}).exit_code, 0);
    const ToolRun decoded = zeltra({"-dc", name});
    EXPECT_EQ(decoded.exit_code, 0) << decoded.error;
    EXPECT_EQ(decoded.output, "content");

    // 12 of the 13 bytes: the last byte of data is missing. The frame before it is whole, so the
    // error can come only from the skippable part.
    write_file(path("cut.zlt"), frame + meta.substr(0, 12));
    for (const char* mode : {"-t", "-l", "-lv"}) {
        const ToolRun cut = zeltra({mode, path("cut.zlt")});
        EXPECT_EQ(cut.exit_code, 1) << mode;
        EXPECT_EQ(cut.error, "zeltra: " + path("cut.zlt") + ": unexpected end of file\n") << mode;
    }
}

}  // namespace
}  // namespace zeltra::cli_test

// -D DICT: small files compressed with a dictionary, decompressed and tested
// with the same one, refused without it or with another.
#include <gtest/gtest.h>

#include "support/tool_process.h"

namespace zeltra::cli_test {
namespace {

using driver_test::write_file;

class Dictionary : public ToolTest {};

TEST_F(Dictionary, SmallFilesShrinkAndNeedTheSameDictionary) {
    const std::string dict = sample_bytes(60000);
    write_file(path("dict"), dict);
    // One byte longer than dict, so it is certain to be a different dictionary.
    write_file(path("other"), sample_bytes(60001));
    // Two stretches copied from the dictionary, 1500 bytes in all: with it, nearly everything can
    // be a match; without it, the text itself has to be coded.
    const std::string message = dict.substr(20000, 700) + dict.substr(41000, 800);
    const ToolRun plain = zeltra({"-c", "-12"}, message);
    const ToolRun with = zeltra({"-c", "-12", "-D", path("dict")}, message);
    ASSERT_EQ(with.exit_code, 0) << with.error;
    // The dictionary has to make the output less than a third of the plain size.
    EXPECT_LT(with.output.size() * 3, plain.output.size());
    EXPECT_EQ(zeltra({"-dc", "--dictionary=" + path("dict")}, with.output).output, message);
    EXPECT_EQ(zeltra({"-t", "-D", path("dict")}, with.output).exit_code, 0);
    // A file made without one decodes with one too.
    EXPECT_EQ(zeltra({"-dc", "-D", path("dict")}, plain.output).output, message);

    // Each case reads the frame made with dict from standard input. Trouble with the data or a
    // file exits with 1; a malformed command line, here -D without its argument, exits with 2.
    const struct {
        std::vector<std::string> args;
        std::string error;
        int exit_code;
    } refusals[] = {
        {{"-dc"}, "zeltra: (stdin): compressed with a dictionary: give it with -D DICT\n", 1},
        {{"-dc", "-D", path("other")}, "zeltra: (stdin): compressed with another dictionary than -D gives\n", 1},
        {{"-t"}, "zeltra: (stdin): compressed with a dictionary: give it with -D DICT\n", 1},
        {{"-dc", "-D", path("missing")}, "zeltra: " + path("missing") + ": No such file or directory\n", 1},
        {{"-dc", "-D"}, "zeltra: option requires an argument -- 'D'\nTry 'zeltra --help' for more information.\n", 2},
    };
    for (const auto& r : refusals) {
        const ToolRun run = zeltra(r.args, with.output);
        EXPECT_EQ(run.exit_code, r.exit_code) << r.args.back();
        EXPECT_EQ(run.error, r.error);
        // The refusal comes before any decoded byte is written, so a reader of the pipe gets
        // nothing to mistake for content.
        EXPECT_EQ(run.output, "");
    }
}

TEST_F(Dictionary, CompactFilesAreSmallerAndReadBack) {
    const std::string dict = sample_bytes(60000);
    write_file(path("dict"), dict);
    const std::string message = dict.substr(20000, 700) + dict.substr(41000, 800);
    // The message goes through a file here because --compact depends on knowing the size
    // beforehand.
    write_file(path("m"), message);
    const ToolRun normal = zeltra({"-c", "-12", "-D", path("dict"), path("m")});
    // Same level, dictionary and input as the run above, so the frame layout is what differs.
    const ToolRun compact = zeltra({"-c", "-12", "--compact", "-D", path("dict"), path("m")});
    ASSERT_EQ(compact.exit_code, 0) << compact.error;
    // An exact difference rather than a bound: a change in the overhead of just one of the two
    // layouts fails here.
    EXPECT_EQ(compact.output.size() + 26, normal.output.size());
    // Decompression is not told about --compact; it recognises the layout from the frame itself.
    EXPECT_EQ(zeltra({"-dc", "-D", path("dict")}, compact.output).output, message);
    EXPECT_EQ(zeltra({"-t", "-D", path("dict")}, compact.output).exit_code, 0);
    write_file(path("m.zlt"), compact.output);
    const ToolRun listed = zeltra({"-lv", path("m.zlt")});
    EXPECT_EQ(listed.exit_code, 0);
    // The content size is the message's 700 + 800 bytes. The text searched for ends before the
    // dictionary's identifier, which the test leaves open.
    EXPECT_NE(listed.output.find(": frame 1 at byte 0, compact, content size 1500 in the header, dictionary "),
              std::string::npos)
        << listed.output;
    // From a pipe the size is not known: the usual frame.
    EXPECT_EQ(zeltra({"-c", "-12", "--compact", "-D", path("dict")}, message).output.size(),
              zeltra({"-c", "-12", "-D", path("dict")}, message).output.size());
}

}  // namespace
}  // namespace zeltra::cli_test

// What zeltra says about itself: --help as docs/cli.md shows it, --version,
// and the order of options and files.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "codec/zeltra.h"
#include "support/tool_process.h"

namespace zeltra::cli_test {
namespace {

using driver_test::read_file;
using driver_test::write_file;

class CommandLine : public ToolTest {};

// The fenced block that follows the docs/cli.md line "$ zeltra --help".
std::string help_in_cli_doc() {
    const std::string doc = read_file(ZELTRA_CLI_DOC);
    const std::string start = "$ zeltra --help\n";
    const std::size_t begin = doc.find(start);
    if (begin == std::string::npos) return "";
    const std::size_t end = doc.find("```", begin);
    return doc.substr(begin + start.size(), end - begin - start.size());
}

TEST_F(CommandLine, HelpIsWhatTheDocShows) {
    for (const char* option : {"--help", "-h"}) {
        const ToolRun run = zeltra({option});
        EXPECT_EQ(run.exit_code, 0);
        EXPECT_EQ(run.output, help_in_cli_doc());
        EXPECT_EQ(run.error, "");
    }
}

// The options that --help lists: the words of its option column (the first
// 23 characters of a line) that begin with a dash, without their "=ARG" or
// "[ARG]".
std::vector<std::string> options_in_help(const std::string& help) {
    std::vector<std::string> options;
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream column(line.substr(0, 23));
        for (std::string word; column >> word;) {
            if (word.size() > 1 && word[0] == '-') options.push_back(word.substr(0, word.find_first_of(",=[")));
        }
    }
    return options;
}

// Every option that --help lists has an entry (a line after .TP) in the man
// page, where a dash is written \-.
TEST_F(CommandLine, ManPageHasAnEntryForEveryOption) {
    const std::string page = read_file(ZELTRA_MAN_PAGE);
    std::string entries;
    for (std::size_t at = page.find(".TP\n"); at != std::string::npos; at = page.find(".TP\n", at + 1)) {
        const std::size_t line = at + 4;
        entries += page.substr(line, page.find('\n', line) - line) + "\n";
    }
    const std::vector<std::string> options = options_in_help(zeltra({"--help"}).output);
    EXPECT_GT(options.size(), 20u);
    for (const std::string& option : options) {
        std::string escaped;
        for (const char c : option) escaped += c == '-' ? std::string("\\-") : std::string(1, c);
        EXPECT_NE(entries.find(escaped), std::string::npos) << option << " has no entry in the man page";
    }
}

TEST_F(CommandLine, VersionNamesTheToolAndTheFormat) {
    const ToolRun run = zeltra({"-V"});
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.output, std::string("zeltra ") + ZELTRA_VERSION_STRING + " (.zlt frame format 1)\n");
}

TEST_F(CommandLine, LevelsHaveTheirLongSpellings) {
    write_file(path("data"), sample_bytes(300000));
    const struct {
        std::vector<std::string> spelling;
        std::string level;
    } cases[] = {
        {{"--fast"}, "-1"}, {{"--best"}, "-12"}, {{"--level=9"}, "-9"}, {{"--level", "3"}, "-3"}, {{"--lev=2"}, "-2"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = c.spelling;
        arguments.insert(arguments.end(), {"-c", path("data")});
        const ToolRun spelled = zeltra(arguments);
        EXPECT_EQ(spelled.exit_code, 0) << c.level << spelled.error;
        EXPECT_TRUE(spelled.output == zeltra({c.level, "-c", path("data")}).output) << c.level;
    }
    EXPECT_NE(zeltra({"--best", "-c", path("data")}).output, zeltra({"-9", "-c", path("data")}).output);
}

TEST_F(CommandLine, OptionsAfterFilesAndDoubleDash) {
    write_file(path("a"), "a");
    write_file(path("-b"), "b");
    // -k and -9 after the file still count; after "--", "-b" is a file.
    EXPECT_EQ(zeltra({path("a"), "-k9", "--", "-b"}).exit_code, 1) << "-b is not in the test's directory";
    EXPECT_EQ(directory_listing(), (std::vector<std::string>{"-b", "a", "a.zlt"}));
    const ToolRun last_level_wins = zeltra({"-c", "-1", "-9", path("a")});
    EXPECT_EQ(last_level_wins.output, zeltra({"-c", "-9", path("a")}).output);
}

}  // namespace
}  // namespace zeltra::cli_test

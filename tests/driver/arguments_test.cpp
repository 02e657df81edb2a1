// The command line: argument count, mode and level, and the input and output
// names.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "support/expected_output.h"
#include "support/scratch_directory.h"

namespace zeltra::driver_test {
namespace {

using Arguments = DriverTest;

// Zero, two and four arguments lie on both sides of the accepted three. The whole output is
// compared, so the count has to be rejected before the mode or the file names produce any message.
TEST_F(Arguments, AnyCountButThreePrintsTheUsage) {
    const std::vector<std::vector<std::string>> counts = {
        {}, {"c5", "in"}, {"c5", "in", "out", "more"}};
    for (const auto& arguments : counts) {
        const DriverRun result = run(arguments);
        EXPECT_EQ(result.output, kBanner + kUsage) << arguments.size() << " arguments";
        EXPECT_EQ(result.exit_code, 6);
    }
}

TEST_F(Arguments, CompressModeNeedsALevelDigit) {
    // Checked before the library lines and before the input is looked at.
    for (const std::string mode : {"c", "C", "c0", "cx", "c:", "C-1"}) {
        // The input does not exist, so exit code 9 instead of 1 shows that the level is checked
        // first. "c0" and "c:" hold the characters just below '1' and just above '9', the two
        // edges of the accepted range.
        const DriverRun result = run({mode, path("missing"), path("out")});
        EXPECT_EQ(result.output, kBanner + "\n Error: Invalid compression level.") << mode;
        EXPECT_EQ(result.exit_code, 9) << mode;
    }
}

TEST_F(Arguments, FirstCharacterChoosesTheMode) {
    // An empty input tells the modes apart: compress mode finds no data,
    // decompress mode no valid block.
    write_file(path("empty"), "");
    const std::string no_data = "\n Error: No data read from input file!";
    const std::string not_a_block = "\n Error: Not a valid compressed file.";
    // Only the leading characters count: "c9x" and "c12" pass as levels 9 and 1, "dc5"
    // decompresses despite its later c5, and an empty mode falls to decompress like any unknown
    // letter.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"c5", no_data}, {"C5", no_data},     {"c9x", no_data},     {"c12", no_data},
        {"d", not_a_block}, {"D", not_a_block}, {"x", not_a_block}, {"", not_a_block},
        {"dc5", not_a_block}};
    for (const auto& [mode, message] : cases) {
        const DriverRun result = run({mode, path("empty"), path("out")});
        EXPECT_EQ(result.output, opened(path("out")) + message) << "mode '" << mode << "'";
        EXPECT_EQ(result.exit_code, message == no_data ? 7 : 8) << mode;
        // The output is opened before the input is read, so even a failed run leaves the file
        // behind.
        EXPECT_TRUE(std::filesystem::exists(path("out")));
    }
}

TEST_F(Arguments, InputThatCannotBeOpenedStopsBeforeTheOutput) {
    std::filesystem::create_directory(path("folder"));
    // A folder needs its own case because POSIX can open a directory for reading and fail only at
    // the first read.
    for (const std::string& input : {path("missing"), path("folder")}) {
        const DriverRun result = run({"c5", input, path("out")});
        EXPECT_EQ(result.output, kBanner + kLibraryInfo + "\n Error: Opening input file.") << input;
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_FALSE(std::filesystem::exists(path("out")));
    }
}

TEST_F(Arguments, OutputInAMissingFolderCannotBeOpened) {
    write_file(path("in"), kTwentyA);
    const std::string output = path("no/such/folder/out");
    const DriverRun result = run({"c5", path("in"), output});
    EXPECT_EQ(result.output, opened(output) + "\n Error: Opening output file.");
    EXPECT_EQ(result.exit_code, 1);
}

TEST_F(Arguments, OutputThatIsTheInputLeavesItUntouched) {
    write_file(path("in"), kTwentyA);
    ASSERT_EQ(::link(path("in").c_str(), path("link").c_str()), 0);
    std::filesystem::create_directory(path("sub"));
    for (const std::string mode : {"c5", "d"}) {
        // Three names for one file: comparing strings catches only the first, and resolving the
        // path misses the hard link, which needs a comparison of file identity. The folder "sub"
        // must exist for the second name to resolve.
        for (const std::string& output : {path("in"), path("sub/../in"), path("link")}) {
            const DriverRun result = run({mode, path("in"), output});
            EXPECT_EQ(result.output, opened(output) + "\n Error: Opening output file.") << output;
            EXPECT_EQ(result.exit_code, 1);
            // Opening the output with truncation would empty the input before it was read.
            EXPECT_EQ(read_file(path("in")), kTwentyA);
        }
    }
}

TEST_F(Arguments, NamesLongerThanAnyFixedBufferWork) {
    // Each folder name is near the limit of one name, the paths far beyond
    // 260 characters.
    const std::string folder = path(std::string(200, 'f') + "/" + std::string(200, 'g'));
    std::filesystem::create_directories(folder);
    // Three names of 200 characters and two separators give 602 characters, before the scratch
    // directory's own path is added.
    const std::string input = folder + "/" + std::string(200, 'i');
    const std::string output = folder + "/" + std::string(200, 'o');
    write_file(input, "");
    const DriverRun result = run({"c1", input, output});
    // Getting as far as the empty-input message proves that both long names were opened.
    EXPECT_EQ(result.output, opened(output) + "\n Error: No data read from input file!");
    EXPECT_EQ(result.exit_code, 7);
    EXPECT_TRUE(std::filesystem::exists(output));
}

}  // namespace
}  // namespace zeltra::driver_test

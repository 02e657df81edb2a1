// Compress mode: the block, the ratio line and the decoder checks.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "support/expected_output.h"
#include "support/scratch_directory.h"

namespace zeltra::driver_test {
namespace {

using Compress = DriverTest;

// The text starts with a carriage return rather than a newline because the compressing line
// printed before it already ends with one. For this input 18 / 20 prints as 0.90.
const std::string kTwentyARatio = "\r Original Size: 20 Compressed Size: 18 Ratio: 0.90";

TEST_F(Compress, TwentyBytesGiveTheKnownBlockAtEveryLevel) {
    write_file(path("in"), kTwentyA);
    // The capital C checks that the mode letter is accepted in either case. All three levels must
    // give the same 18 bytes, so one expected block serves the whole loop.
    for (const std::string mode : {"c1", "C5", "c9"}) {
        const DriverRun result = run({mode, path("in"), path("out")});
        EXPECT_EQ(result.output,
                  opened(path("out")) + kCompressing + kTwentyARatio + kBothChecksPass + kAllDone)
            << mode;
        EXPECT_EQ(result.exit_code, 0);
        EXPECT_EQ(read_file(path("out")), kTwentyABlock) << mode;
    }
}

TEST_F(Compress, RatioLineIsBlockSizeOverFileSizeWithTwoDecimals) {
    struct Case {
        std::size_t run_of_a;
        std::string ratio_line;
    };
    // 18 / 72 is exactly 0.25. The other two pin the rounding: 22 / 66 = 0.333 goes down to 0.33
    // and 18 / 27 = 0.667 goes up to 0.67, where cutting off digits would print 0.66.
    const std::vector<Case> cases = {
        {72, "\r Original Size: 72 Compressed Size: 18 Ratio: 0.25"},
        {66, "\r Original Size: 66 Compressed Size: 22 Ratio: 0.33"},
        {27, "\r Original Size: 27 Compressed Size: 18 Ratio: 0.67"}};
    for (const Case& c : cases) {
        write_file(path("in"), std::string(c.run_of_a, 'a'));
        const DriverRun result = run({"c9", path("in"), path("out")});
        EXPECT_EQ(result.output,
                  opened(path("out")) + kCompressing + c.ratio_line + kBothChecksPass + kAllDone);
        EXPECT_EQ(result.exit_code, 0);
    }
}

TEST_F(Compress, ToATemporaryFileLeavesNothingBehind) {
    write_file(path("in"), kTwentyA);
    // The "/Temp" in the argument selects a temporary file, so the folder "out" need not exist
    // beforehand and must not have been created afterwards.
    const DriverRun result = run({"c5", path("in"), path("out/Temp")});
    std::string name;
    EXPECT_EQ(mask_temporary_name(result.output, name),
              opened(path("out/Temp")) + "\n Output file is: <temporary>" + kCompressing +
                  kTwentyARatio + kBothChecksPass + kAllDone);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_TRUE(temporary_directory_is_empty());
    EXPECT_FALSE(std::filesystem::exists(path("out")));
}

TEST_F(Compress, DataThatDoesNotShrinkLeavesAnEmptyOutput) {
    // A fixed seed gives the same 4096 noise bytes on every run, so a failure can be repeated.
    std::mt19937 random(4);
    std::string noise(4096, '\0');
    for (char& byte : noise) byte = static_cast<char>(random());
    for (const std::string& input : {noise, std::string("abc"), std::string("a")}) {
        write_file(path("in"), input);
        const DriverRun result = run({"c9", path("in"), path("out")});
        // The run stops at the error without a ratio line. The output was already opened by then,
        // which is why the file exists but stays empty.
        EXPECT_EQ(result.output, opened(path("out")) + kCompressing + "\n Error: Could not compress!")
            << input.size() << " bytes";
        EXPECT_EQ(result.exit_code, 3);
        EXPECT_TRUE(std::filesystem::exists(path("out")));
        EXPECT_EQ(read_file(path("out")), "");
    }
}

TEST_F(Compress, FailedWriteIsReported) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    write_file(path("in"), kTwentyA);
    const DriverRun result = run({"c5", path("in"), "/dev/full"});
    // /dev/full can be opened but refuses written data for lack of space. The ratio line still
    // appears, while the decoder checks and the closing line do not.
    EXPECT_EQ(result.output,
              opened("/dev/full") + kCompressing + kTwentyARatio + "\n Error: Writing output file.");
    EXPECT_EQ(result.exit_code, 1);
}

}  // namespace
}  // namespace zeltra::driver_test

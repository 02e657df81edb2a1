// Where the output goes: a named file or, with "/TEMP" in the output
// argument, a temporary file that is gone when the run ends.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/expected_output.h"
#include "support/scratch_directory.h"

namespace zeltra::driver_test {
namespace {

using OutputFile = DriverTest;

const std::string kNoData = "\n Error: No data read from input file!";

TEST_F(OutputFile, TemporaryOptionInAnySpellingAndPosition) {
    write_file(path("empty"), "");
    // Each argument holds "/TEMP" somewhere; none of them names a file that
    // the run may create, whether its folder exists or not.
    const std::vector<std::string> arguments = {
        path("comp.tst/temp"), path("comp.tst") + "/TEMP", path("Temp"),
        path("tEmP/out.zlt"),  path("TEMPLATE.zlt"),      "/TEMP"};
    for (const std::string& argument : arguments) {
        const DriverRun result = run({"c5", path("empty"), argument});
        std::string name;
        EXPECT_EQ(mask_temporary_name(result.output, name),
                  opened(argument) + "\n Output file is: <temporary>" + kNoData)
            << argument;
        EXPECT_EQ(result.exit_code, 7);
        EXPECT_EQ(name.rfind(temporary_directory() + "/kw", 0), 0u) << name;
        EXPECT_FALSE(std::filesystem::exists(argument)) << argument;
        EXPECT_FALSE(std::filesystem::exists(path("comp.tst")));
        EXPECT_TRUE(temporary_directory_is_empty()) << argument;
    }
}

TEST_F(OutputFile, ArgumentsWithoutSlashTempNameTheOutput) {
    write_file(path("empty"), "");
    for (const std::string& argument : {path("TEM"), path("x_TEMP"), path("out\\TEMP")}) {
        const DriverRun result = run({"c5", path("empty"), argument});
        EXPECT_EQ(result.output, opened(argument) + kNoData) << argument;
        EXPECT_EQ(result.exit_code, 7);
        EXPECT_TRUE(std::filesystem::exists(argument)) << argument;
    }
}

TEST_F(OutputFile, TemporaryFileThatCannotBeMadeIsAnOutputError) {
    write_file(path("empty"), "");
    write_file(path("plain_file"), "");
    for (const std::string& directory : {path("missing"), path("plain_file")}) {
        const DriverRun result =
            run_driver({"c5", path("empty"), "out/TEMP"}, DriverOptions{directory, std::nullopt});
        EXPECT_EQ(result.output, opened("out/TEMP") + "\n Error: Opening output file.") << directory;
        EXPECT_EQ(result.exit_code, 1);
    }
}

}  // namespace
}  // namespace zeltra::driver_test

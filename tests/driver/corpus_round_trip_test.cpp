// Every corpus file, compressed by the driver and decompressed again, comes
// back byte for byte at low, middle and high levels.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/expected_output.h"
#include "support/scratch_directory.h"

namespace zeltra::driver_test {
namespace {

class CorpusRoundTrip : public DriverTest, public ::testing::WithParamInterface<int> {};

TEST_P(CorpusRoundTrip, EveryFileComesBackUnchanged) {
    const std::filesystem::path corpus = ZELTRA_CORPUS_DIR;
    if (!std::filesystem::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
    const std::string mode = "c" + std::to_string(GetParam());
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        // The iterator does not descend into subfolders, and entries that are not regular files
        // are passed over.
        if (!entry.is_regular_file()) continue;
        const std::string name = entry.path().string();
        const DriverRun compressed = run({mode, name, path("block")});
        // A fatal check, since without a block there is nothing to decompress. It also means that
        // each corpus file must be non-empty and must shrink at the tested levels: those inputs
        // end with exit codes 7 and 3.
        ASSERT_EQ(compressed.exit_code, 0) << name << compressed.output;
        EXPECT_NE(compressed.output.find(kBothChecksPass + kAllDone), std::string::npos) << name;

        const DriverRun decompressed = run({"d", path("block"), path("back")});
        ASSERT_EQ(decompressed.exit_code, 0) << name << decompressed.output;
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing both files in full.
        EXPECT_TRUE(read_file(path("back")) == read_file(name)) << name << " at " << mode;
    }
}

// The generated suffix makes test names such as
// Levels/CorpusRoundTrip.EveryFileComesBackUnchanged/Level5.
INSTANTIATE_TEST_SUITE_P(Levels, CorpusRoundTrip, ::testing::Values(1, 5, 9),
                         [](const auto& level) { return "Level" + std::to_string(level.param); });

}  // namespace
}  // namespace zeltra::driver_test

// --train and --maxdict: a dictionary from sample files, the same for the
// same files however they are named, and what the tool refuses.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "support/tool_process.h"

namespace zeltra::cli_test {
namespace {

using driver_test::read_file;
using driver_test::write_file;

// Records of one shape with changing values, one per file.
std::string record(int i) {
    // Six lines per record, with values set by i and line alone, so a sample is the same on each
    // run. For i = 1, line = 1: (7919 + 104729) % 100000 = 12648, which divides by 3, so the state
    // is "away" and last_seen_ms is 467976.
    std::string text;
    for (int line = 0; line < 6; ++line) {
        const int value = (i * 7919 + line * 104729) % 100000;
        text += "{\"user\": " + std::to_string(value) + ", \"state\": \"" + (value % 3 ? "online" : "away") +
                "\", \"last_seen_ms\": " + std::to_string(value * 37) + "}\n";
    }
    return text;
}

class Train : public ToolTest {
protected:
    // count records as samples/0000 ... in the test directory.
    std::vector<std::string> write_samples(int count) const {
        std::filesystem::create_directories(path("samples"));
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i) {
            // Four digits with leading zeros make order by name the same as order by number:
            // samples/0002 sorts before samples/0010, while samples/10 would sort before
            // samples/2.
            char name[32];
            std::snprintf(name, sizeof name, "samples/%04d", i);
            write_file(path(name), record(i));
            names.push_back(path(name));
        }
        return names;
    }
};

TEST_F(Train, SameSamplesSameDictionaryNamedOrWalked) {
    std::vector<std::string> arguments = write_samples(60);
    // The options go in front of the sample paths. -v is needed for the size and sample count
    // looked for below; the walked run leaves it out and must print nothing.
    arguments.insert(arguments.begin(), {"--train", "-v", "-o", path("named.dict")});
    const ToolRun named = zeltra(arguments);
    ASSERT_EQ(named.exit_code, 0) << named.error;
    EXPECT_NE(named.error.find("named.dict: dictionary of "), std::string::npos) << named.error;
    EXPECT_NE(named.error.find(" from 60 samples"), std::string::npos) << named.error;
    const std::string dictionary = read_file(path("named.dict"));
    // No --maxdict here, so these bounds apply to the default size. 256 is also the least that
    // --maxdict accepts.
    EXPECT_GT(dictionary.size(), 256u);
    EXPECT_LE(dictionary.size(), 65536u);

    const ToolRun walked = zeltra({"--train", "-r", path("samples"), "-o", path("walked.dict")});
    ASSERT_EQ(walked.exit_code, 0) << walked.error;
    EXPECT_EQ(walked.error, "");
    // Comparing inside EXPECT_TRUE keeps a failure from printing two binary dictionaries.
    EXPECT_TRUE(read_file(path("walked.dict")) == dictionary);

    struct stat status;
    ASSERT_EQ(::stat(path("walked.dict").c_str(), &status), 0);
    EXPECT_NE(status.st_mode & S_IRGRP, 0u) << "a dictionary is made to be shared";
}

TEST_F(Train, MaxdictBoundsTheSizeAndAnOutputIsReplacedOnlyWithForce) {
    write_samples(60);
    // Both K and k count 1024 bytes.
    const struct {
        const char* size;
        std::size_t limit;
    } sizes[] = {{"256", 256}, {"1K", 1024}, {"2k", 2048}};
    for (const auto& [size, limit] : sizes) {
        SCOPED_TRACE(size);
        // Each round writes the same small.dict, so from the second round on -f is needed to
        // replace it.
        const ToolRun run = zeltra({"--train", "-f", "-r", path("samples"), "-o", path("small.dict"),
                                    std::string("--maxdict=") + size});
        ASSERT_EQ(run.exit_code, 0) << run.error;
        EXPECT_LE(read_file(path("small.dict")).size(), limit);
        // The accepted ranges do not overlap: 129 to 256, 513 to 1024, then 1025 to 2048 bytes. A
        // dictionary left from the round before would fail here.
        EXPECT_GT(read_file(path("small.dict")).size(), limit / 2);
    }
    // The dictionary of the last round, 2k, which the run without -f must leave byte for byte as
    // it was.
    const std::string before = read_file(path("small.dict"));
    const ToolRun again = zeltra({"--train", "-r", path("samples"), "-o", path("small.dict")});
    EXPECT_EQ(again.exit_code, 1);
    EXPECT_NE(again.error.find("small.dict: file exists; use -f to overwrite"), std::string::npos) << again.error;
    EXPECT_TRUE(read_file(path("small.dict")) == before);
}

TEST_F(Train, RefusesWhatItCannotTrainOnAndWritesNothing) {
    write_samples(1);
    write_file(path("empty1"), "");
    write_file(path("empty2"), "");
    // Exit code 1 goes with samples that cannot be used, 2 with a wrong command line. The message
    // is only a part of what standard error must hold. The sizes 255 and 257M lie just outside the
    // accepted range at either end.
    const struct {
        std::vector<std::string> arguments;
        int exit_code;
        std::string message;
    } cases[] = {
        {{"--train", path("samples/0000"), "-o", path("d")}, 1, "training needs at least 2 samples"},
        {{"--train", path("empty1"), path("empty2"), "-o", path("d")}, 1, "the samples share nothing"},
        {{"--train", path("samples/0000"), path("missing"), "-o", path("d")}, 1, "missing: No such file"},
        {{"--train", path("samples/0000"), path("empty1")}, 2, "--train writes its dictionary to -o DICT"},
        {{"--train", "-c", path("samples/0000"), path("empty1"), "-o", path("d")}, 2, "-o DICT"},
        {{"--train", "-o", path("d")}, 2, "--train needs sample files"},
        {{"--maxdict=1K", path("samples/0000")}, 2, "--maxdict goes with --train"},
        {{"--train", "--maxdict=255", path("samples/0000"), path("empty1"), "-o", path("d")}, 2,
         "invalid dictionary size '255' (256 to 256M)"},
        {{"--train", "--maxdict=257M", path("samples/0000"), path("empty1"), "-o", path("d")}, 2,
         "invalid dictionary size"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const ToolRun run = zeltra(c.arguments);
        EXPECT_EQ(run.exit_code, c.exit_code);
        EXPECT_NE(run.error.find(c.message), std::string::npos) << run.error;
        // Nothing removes d between cases, so if one case wrote it, the cases after it would fail
        // here too.
        EXPECT_FALSE(std::filesystem::exists(path("d")));
    }
}

}  // namespace
}  // namespace zeltra::cli_test

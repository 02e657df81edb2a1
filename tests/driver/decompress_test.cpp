// Decompress mode: block files, valid, invalid and damaged.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/expected_output.h"
#include "support/scratch_directory.h"

namespace zeltra::driver_test {
namespace {

using Decompress = DriverTest;

// The first line is printed from the block's header before decoding, so damaged blocks show it
// too. The second line follows only after success.
const std::string kTwentyADecoded =
    "\n Uncompressed Size: 20\n Compressed Size: 18 Uncompressed Size: 20";

TEST_F(Decompress, FilesThatAreNoBlockAreRejected) {
    std::string wrong_magic = kTwentyABlock;
    wrong_magic[1] = 'w';
    std::string size_zero = kTwentyABlock;
    size_zero[2] = 0;
    // Four ways to fail the header check: an empty file, a header cut to 5 bytes, a changed second
    // letter, and a claimed size of 0 instead of 20. No size line is printed for them, unlike for
    // damaged blocks, though both kinds exit with 8.
    for (const std::string& file : {std::string(), kTwentyABlock.substr(0, 5), wrong_magic, size_zero}) {
        write_file(path("in"), file);
        const DriverRun result = run({"d", path("in"), path("out")});
        EXPECT_EQ(result.output, opened(path("out")) + "\n Error: Not a valid compressed file.")
            << file.size() << " bytes";
        EXPECT_EQ(result.exit_code, 8);
        EXPECT_TRUE(std::filesystem::exists(path("out")));
        EXPECT_EQ(read_file(path("out")), "");
    }
}

TEST_F(Decompress, ValidBlockIsDecoded) {
    write_file(path("in"), kTwentyABlock);
    const DriverRun result = run({"d", path("in"), path("out")});
    EXPECT_EQ(result.output, opened(path("out")) + kTwentyADecoded + kAllDone);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(read_file(path("out")), kTwentyA);
}

TEST_F(Decompress, ToATemporaryFileLeavesNothingBehind) {
    write_file(path("in"), kTwentyABlock);
    // The argument is relative and its folders need not exist, because "/TEMP" makes the driver
    // write to its temporary directory instead.
    const DriverRun result = run({"d", path("in"), "dry/run/TEMP"});
    std::string name;
    EXPECT_EQ(mask_temporary_name(result.output, name),
              opened("dry/run/TEMP") + "\n Output file is: <temporary>" + kTwentyADecoded + kAllDone);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_TRUE(temporary_directory_is_empty());
}

TEST_F(Decompress, DamagedBlocksAreReportedAndWriteNothing) {
    struct Case {
        const char* damage;
        std::string block;
        const char* size;
    };
    std::string bad_checksum = kTwentyABlock;
    // Byte 6 is the first of the four checksum bytes; flipping its lowest bit turns 0x22 into 0x23
    // and leaves the stream intact.
    bad_checksum[6] ^= 1;
    std::string bad_stream = kTwentyABlock;
    // The stream starts at byte 10, so this changes its third byte from 0xD8 to 0xC8.
    bad_stream[12] ^= 0x10;
    std::string longer_claim = kTwentyABlock;
    // Raises the lowest byte of the size field from 20 to 21, one byte more than the stream
    // produces.
    longer_claim[2] = 21;
    std::string short_without_checksum = longer_claim;
    // Zeroes bytes 6 to 9, the checksum field, and keeps the claim of 21, so this case covers the
    // wrong size without a real checksum.
    short_without_checksum.replace(6, 4, 4, '\0');
    const std::vector<Case> cases = {
        {"checksum", bad_checksum, "20"},
        {"stream", bad_stream, "20"},
        {"cut in the stream", kTwentyABlock.substr(0, 14), "20"},
        {"header only", kTwentyABlock.substr(0, 10), "20"},
        {"size of 21", longer_claim, "21"},
        {"size of 21, no checksum", short_without_checksum, "21"}};
    for (const Case& c : cases) {
        write_file(path("in"), c.block);
        const DriverRun result = run({"d", path("in"), path("out")});
        EXPECT_EQ(result.output, opened(path("out")) + "\n Uncompressed Size: " + c.size +
                                     "\n Error: Compressed data is damaged.")
            << c.damage;
        EXPECT_EQ(result.exit_code, 8) << c.damage;
        // An empty file here shows that no partly decoded data reaches the output.
        EXPECT_EQ(read_file(path("out")), "") << c.damage;
    }
}

TEST_F(Decompress, FailedWriteIsReported) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    write_file(path("in"), kTwentyABlock);
    const DriverRun result = run({"d", path("in"), "/dev/full"});
    // The size line comes from the header, before the write; the line with both sizes is missing
    // because the write failed.
    EXPECT_EQ(result.output,
              opened("/dev/full") + "\n Uncompressed Size: 20\n Error: Writing output file.");
    EXPECT_EQ(result.exit_code, 1);
}

}  // namespace
}  // namespace zeltra::driver_test

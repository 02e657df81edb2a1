// Reading the input: files beyond 32 bits, short reads and buffers that
// cannot be had.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

#include "support/expected_output.h"
#include "support/scratch_directory.h"

namespace zeltra::driver_test {
namespace {

using InputFile = DriverTest;

constexpr std::uint64_t k4GiB = std::uint64_t{1} << 32;

// A file of size zero bytes that takes no disk space; false when the file
// system cannot make one.
bool make_sparse_file(const std::string& path, std::uint64_t size) {
    write_file(path, "");
    std::error_code error;
    std::filesystem::resize_file(path, size, error);
    return !error;
}

TEST_F(InputFile, SizesBeyondThirtyTwoBitsAreRefused) {
    // Compress mode also refuses the last four sizes below 4 GiB, whose block
    // buffer size would wrap.
    const std::vector<std::pair<std::string, std::uint64_t>> cases = {
        {"c9", k4GiB - 4}, {"c9", k4GiB + 20}, {"d", k4GiB}, {"d", k4GiB + 20}};
    for (const auto& [mode, size] : cases) {
        if (!make_sparse_file(path("big"), size)) GTEST_SKIP() << "no sparse files here";
        const DriverRun result = run({mode, path("big"), path("out")});
        EXPECT_EQ(result.output, opened(path("out")) + "\n Error: Input file too large.")
            << mode << " " << size;
        EXPECT_EQ(result.exit_code, 1);
    }
}

TEST_F(InputFile, FewerBytesThanTheSizeSaysAreAReadError) {
    // Files of this kind report a size of a page but hold far less.
    const std::string shorter = "/sys/devices/system/cpu/online";
    std::error_code error;
    const auto size = std::filesystem::file_size(shorter, error);
    if (error || size <= read_file(shorter).size()) GTEST_SKIP() << "no short file at " << shorter;
    for (const std::string mode : {"c5", "d"}) {
        const DriverRun result = run({mode, shorter, path("out")});
        EXPECT_EQ(result.output, opened(path("out")) + "\n Error: Reading input file.") << mode;
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_EQ(read_file(path("out")), "");
    }
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
constexpr bool kAddressSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool kAddressSanitizer = false;
#endif

TEST_F(InputFile, BuffersThatCannotBeAllocatedAreReported) {
    if (kAddressSanitizer) GTEST_SKIP() << "the address sanitizer needs more address space";
    constexpr std::uint64_t kLimit = std::uint64_t{1} << 30;
    write_file(path("huge_header"), std::string("KW\xFF\xFF\xFF\xFF\x01\x02\x03\x04", 10));
    if (!make_sparse_file(path("big"), 2 * kLimit)) GTEST_SKIP() << "no sparse files here";
    const std::string no_memory = "\n Error: Not enough memory.";
    struct Case {
        std::string mode, input, printed;
    };
    const std::vector<Case> cases = {
        {"d", path("huge_header"), "\n Uncompressed Size: 4294967295" + no_memory},
        {"d", path("big"), no_memory},
        {"c9", path("big"), no_memory}};
    for (const Case& c : cases) {
        const DriverRun result =
            run_driver({c.mode, c.input, path("out")}, DriverOptions{temporary_directory(), kLimit});
        EXPECT_EQ(result.output, opened(path("out")) + c.printed) << c.mode << " " << c.input;
        EXPECT_EQ(result.exit_code, 2);
        EXPECT_EQ(read_file(path("out")), "");
    }
}

}  // namespace
}  // namespace zeltra::driver_test

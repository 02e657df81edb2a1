/*
 * Gives each test a directory of its own, helpers for files in it, and a way to run the driver
 * there. SetUp creates a uniquely named root with a "tmp" folder inside; run passes that folder to
 * the driver as TMPDIR, and TearDown removes the whole tree. Test files go beside "tmp", so a
 * leftover temporary file can be told from them.
 */
#include "support/scratch_directory.h"

#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

namespace zeltra::driver_test {

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened also reads as an empty string, so tests that expect an empty
    // file check separately that it exists.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

std::string mask_temporary_name(const std::string& output, std::string& name) {
    static const std::string kLabel = "\n Output file is: ";
    const std::size_t label = output.find(kLabel);
    if (label == std::string::npos) return output;
    const std::size_t start = label + kLabel.size();
    // If no newline follows, find returns npos and min cuts it back to the end of the text.
    const std::size_t end = std::min(output.find('\n', start), output.size());
    name = output.substr(start, end - start);
    return output.substr(0, start) + "<temporary>" + output.substr(end);
}

void DriverTest::SetUp() {
    std::string pattern = (std::filesystem::path(::testing::TempDir()) / "zeltra_driver_XXXXXX").string();
    // mkdtemp replaces the X characters in place and so needs a writable buffer with a closing
    // zero.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    ASSERT_NE(::mkdtemp(name.data()), nullptr);
    root_ = name.data();
    temporary_ = (root_ / "tmp").string();
    std::filesystem::create_directory(temporary_);
}

void DriverTest::TearDown() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

// The name should be relative, since joining an absolute path would discard the root.
std::string DriverTest::path(const std::string& name) const { return (root_ / name).string(); }

bool DriverTest::temporary_directory_is_empty() const {
    return std::filesystem::is_empty(temporary_);
}

DriverRun DriverTest::run(const std::vector<std::string>& arguments) const {
    return run_driver(arguments, DriverOptions{temporary_, std::nullopt});
}

}  // namespace zeltra::driver_test

// A fresh directory per test, with a temporary directory for the driver
// inside it, and small file helpers.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/driver_process.h"

namespace zeltra::driver_test {

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);

// Replaces the temporary file name after "\n Output file is: " in a driver's
// output with "<temporary>" and stores the name in name.
std::string mask_temporary_name(const std::string& output, std::string& name);

class DriverTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The path of name inside the test's own directory.
    std::string path(const std::string& name) const;
    // The driver's TMPDIR: empty before every run, checked empty afterwards.
    const std::string& temporary_directory() const { return temporary_; }
    bool temporary_directory_is_empty() const;

    DriverRun run(const std::vector<std::string>& arguments) const;

private:
    std::filesystem::path root_;
    std::string temporary_;
};

}  // namespace zeltra::driver_test

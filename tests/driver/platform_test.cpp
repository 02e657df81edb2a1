// The platform layer's own promises: whole reads and writes over short
// transfers, file identity, and temporary files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "driver/platform.h"
#include "support/scratch_directory.h"

namespace zeltra::platform {
namespace {

using driver_test::read_file;
using driver_test::write_file;

using Platform = driver_test::DriverTest;

// A pipe whose two ends are FileHandles.
struct Pipe {
    // The order matters: make_pipe fills the members by position, and pipe() returns the read end
    // first.
    FileHandle read_end, write_end;
};

Pipe make_pipe() {
    int ends[2];
    EXPECT_EQ(::pipe(ends), 0);
    return {FileHandle(ends[0]), FileHandle(ends[1])};
}

std::string pattern(std::size_t size) {
    std::string bytes(size, '\0');
    // The i / 251 term keeps the bytes from repeating every 256 positions: byte 0 is 0, while byte
    // 256 is 1792 + 1 = 1793, whose low byte is 1. Lost or shifted chunks therefore show up in the
    // comparison.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
    return bytes;
}

TEST_F(Platform, ReadCarriesOnOverShortReadsUntilTheEnd) {
    Pipe pipe = make_pipe();
    const std::string sent = pattern(300000);
    // Small writes make the reader see many short reads.
    std::thread writer([&] {
        for (std::size_t at = 0; at < sent.size(); at += 1000) {
            ASSERT_TRUE(write_fully(pipe.write_end, sent.data() + at, 1000));
        }
        // The reader asks for 10 bytes more than are sent, so only the end of the pipe can finish
        // its read. That end comes when the write end is closed.
        pipe.write_end.close();
    });
    std::string received(sent.size() + 10, '\0');
    EXPECT_EQ(read_fully(pipe.read_end, received.data(), received.size()), sent.size());
    writer.join();
    received.resize(sent.size());
    EXPECT_EQ(received, sent);
}

TEST_F(Platform, WriteCarriesOnOverShortWritesAndReportsRefusal) {
    Pipe pipe = make_pipe();
    // Far more than a pipe holds, so the writer is cut short many times.
    const std::string sent = pattern(1 << 20);
    std::string received(sent.size(), '\0');
    // The reader must run at the same time as the writer, which would otherwise block once the
    // pipe is full. It asks for exactly the size sent and so can finish with the write end still
    // open.
    std::thread reader([&] {
        EXPECT_EQ(read_fully(pipe.read_end, received.data(), received.size()), sent.size());
    });
    EXPECT_TRUE(write_fully(pipe.write_end, sent.data(), sent.size()));
    reader.join();
    EXPECT_EQ(received, sent);

    FileHandle full = create_for_writing("/dev/full");
    if (full.is_open()) {
        EXPECT_FALSE(write_fully(full, sent.data(), 10));
    }
}

TEST_F(Platform, SameFileIsTheSameInodeByAnyName) {
    write_file(path("a"), "a");
    // The contents equal those of "a", so a comparison by content would wrongly call the two the
    // same file.
    write_file(path("b"), "a");
    ASSERT_EQ(::link(path("a").c_str(), path("hard").c_str()), 0);
    std::filesystem::create_symlink(path("a"), path("soft"));
    const FileHandle a = open_for_reading(path("a"));
    ASSERT_TRUE(a.is_open());
    EXPECT_TRUE(is_same_file(a, path("a")));
    EXPECT_TRUE(is_same_file(a, path("hard")));
    EXPECT_TRUE(is_same_file(a, path("soft")));
    EXPECT_FALSE(is_same_file(a, path("b")));
    EXPECT_FALSE(is_same_file(a, path("missing")));
}

TEST_F(Platform, TemporaryDirectoryComesFromTmpdir) {
    const char* saved = std::getenv("TMPDIR");
    // Copies the value because setenv may invalidate the pointer that getenv returned.
    const std::string restore = saved != nullptr ? saved : "";
    ::setenv("TMPDIR", "/some/where", 1);
    // The qualifier is needed: the fixture has a member of the same name that would hide the
    // platform function.
    EXPECT_EQ(platform::temporary_directory(), "/some/where");
    ::setenv("TMPDIR", "", 1);
    EXPECT_EQ(platform::temporary_directory(), "/tmp");
    ::unsetenv("TMPDIR");
    EXPECT_EQ(platform::temporary_directory(), "/tmp");
    // If TMPDIR was not set at the start, the unsetenv above has already restored that state.
    if (saved != nullptr) ::setenv("TMPDIR", restore.c_str(), 1);
}

TEST_F(Platform, TemporaryFilesAreNewEmptyAndGoAwayOnClose) {
    auto first = create_temporary_file(temporary_directory(), "kw");
    // The trailing slash must make no difference: both files are expected to have the same parent
    // directory.
    auto second = create_temporary_file(temporary_directory() + "/", "kw");
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->path, second->path);
    for (const auto* made : {&*first, &*second}) {
        EXPECT_EQ(std::filesystem::path(made->path).parent_path(), temporary_directory());
        EXPECT_EQ(std::filesystem::path(made->path).filename().string().rfind("kw", 0), 0u);
        EXPECT_EQ(read_file(made->path), "");
    }
    // The name disappears at once, while the open handle still accepts data. The second file keeps
    // its name and is removed with the test's directory in TearDown.
    ASSERT_TRUE(delete_on_close(first->file, first->path));
    EXPECT_FALSE(std::filesystem::exists(first->path));
    EXPECT_TRUE(write_fully(first->file, "still open", 10));

    EXPECT_FALSE(create_temporary_file(path("missing"), "kw"));
}

}  // namespace
}  // namespace zeltra::platform

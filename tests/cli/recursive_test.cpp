// -r over directories, and -S, the suffix both ways.
#include <gtest/gtest.h>
#include <unistd.h>

#include "support/tool_process.h"

namespace zeltra::cli_test {
namespace {

using driver_test::read_file;
using driver_test::write_file;

// Builds small directory trees, runs the tool over them with -r and compares the names left
// afterwards with a full expected list. With --rm each input gives way to its output, so the list
// shows both which files were handled and which were passed over. Contents are read back after a
// round trip. tree() looks at the whole test directory, so a stray output outside the walked
// directory would show as well.
class Recursive : public ToolTest {
protected:
    // Every file under the test directory, as paths relative to it, sorted.
    std::vector<std::string> tree() const {
        std::vector<std::string> names;
        // The temporary directory lies inside the test directory, so its parent is the root to
        // list.
        const std::filesystem::path root = std::filesystem::path(temporary_directory()).parent_path();
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            const std::string name = entry.path().lexically_relative(root).string();
            // is_directory() follows links, so a link to a directory needs the separate test to be
            // listed. The iterator does not descend into such links, so the files behind one
            // appear once.
            if (name != "tmp" && (entry.is_symlink() || !entry.is_directory())) names.push_back(name);
        }
        // Directory iteration has no fixed order.
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(Recursive, WalksInNameOrderAndPassesOverFilesBySuffix) {
    std::filesystem::create_directories(path("d/sub"));
    write_file(path("d/b"), sample_bytes(2000));
    write_file(path("d/sub/c"), random_bytes(300, 7));
    // Already has the suffix, so compressing must leave it alone rather than make a.zlt.zlt.
    write_file(path("d/a.zlt"), zeltra({"-c"}, "already a frame").output);
    ASSERT_EQ(::symlink("sub", path("d/link").c_str()), 0) << "a link to a directory is not followed";
    write_file(path("top"), "named on the command line");

    const ToolRun compressed = zeltra({"-rv", "--rm", path("d"), path("top")});
    EXPECT_EQ(compressed.exit_code, 0) << compressed.error;
    EXPECT_EQ(tree(), (std::vector<std::string>{"d/a.zlt", "d/b.zlt", "d/link", "d/sub/c.zlt", "top.zlt"}));
    const std::size_t b = compressed.error.find(path("d/b") + ": ");
    const std::size_t c = compressed.error.find(path("d/sub/c") + ": ");
    const std::size_t top = compressed.error.find(path("top") + ": ");
    // A missing name gives npos, the largest value, so the chain also proves that all three were
    // reported. Within d the order is by name, b before sub; top comes later as the later
    // argument.
    EXPECT_TRUE(b < c && c < top && top != std::string::npos) << compressed.error;

    const ToolRun listed = zeltra({"-lr", path("d")});
    EXPECT_EQ(listed.exit_code, 0) << listed.error;
    EXPECT_NE(listed.output.find("  " + path("d/sub/c.zlt") + "\n"), std::string::npos) << listed.output;
    EXPECT_NE(listed.output.find("(totals)"), std::string::npos) << listed.output;

    // Decompressing passes over what has no .zlt: top, and link.
    write_file(path("d/notes"), "not a frame");
    // Only d is walked, so top.zlt stays compressed. a.zlt, passed over before, is now
    // decompressed to d/a.
    const ToolRun decompressed = zeltra({"-dr", "--rm", path("d")});
    EXPECT_EQ(decompressed.exit_code, 0) << decompressed.error;
    EXPECT_EQ(tree(), (std::vector<std::string>{"d/a", "d/b", "d/link", "d/notes", "d/sub/c", "top.zlt"}));
    EXPECT_EQ(read_file(path("d/a")), "already a frame");
    EXPECT_TRUE(read_file(path("d/b")) == sample_bytes(2000));
    EXPECT_TRUE(read_file(path("d/sub/c")) == random_bytes(300, 7));
}

TEST_F(Recursive, AnUnreadableDirectoryIsReportedAndTheRestDone) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads any directory";
    std::filesystem::create_directories(path("d/closed"));
    write_file(path("d/open"), "open");
    std::filesystem::permissions(path("d/closed"), std::filesystem::perms::none);
    const ToolRun run = zeltra({"-r", path("d")});
    // Restored before the checks, so the directory can be opened again whatever they find.
    std::filesystem::permissions(path("d/closed"), std::filesystem::perms::owner_all);
    EXPECT_EQ(run.exit_code, 1);
    // The whole of standard error is compared, so open must cause no message.
    EXPECT_EQ(run.error, "zeltra: " + path("d/closed") + ": Permission denied\n");
    EXPECT_TRUE(std::filesystem::exists(path("d/open.zlt")));
}

TEST_F(Recursive, SuffixNamesTheOutputAndIsRequiredBack) {
    std::filesystem::create_directory(path("d"));
    write_file(path("d/log"), sample_bytes(4000));
    // With .zz as the suffix, .zlt is an ordinary ending: this frame is compressed once more, to
    // old.zlt.zz. The way back removes one layer and leaves old.zlt.
    write_file(path("d/old.zlt"), zeltra({"-c"}, "old").output);
    ASSERT_EQ(zeltra({"-r", "--suffix=.zz", "--rm", path("d")}).exit_code, 0);
    EXPECT_EQ(tree(), (std::vector<std::string>{"d/log.zz", "d/old.zlt.zz"}));
    // Without -S the suffix is .zlt again, and log.zz, though a frame, is refused.
    EXPECT_EQ(zeltra({"-d", path("d/log.zz")}).exit_code, 1) << "not .zlt";
    const ToolRun back = zeltra({"-dr", "-S", ".zz", "--rm", path("d")});
    EXPECT_EQ(back.exit_code, 0) << back.error;
    EXPECT_EQ(tree(), (std::vector<std::string>{"d/log", "d/old.zlt"}));
    EXPECT_TRUE(read_file(path("d/log")) == sample_bytes(4000));
}

}  // namespace
}  // namespace zeltra::cli_test

// Inputs that are not plain files of their own: symbolic links, files with
// other hard links, FIFOs and process substitutions. An output beside them
// needs -f; standard output and -o take them as they are. And the owner an
// output gets.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/tool_process.h"

namespace zeltra::cli_test {
namespace {

using driver_test::read_file;
using driver_test::write_file;

// Runs the tool as a child process on inputs built in the test directory, then compares exit
// codes, the text on standard error and the files left behind. Two of the tests start with
// make_inputs(), since names such as link and twin exist only after it. The other two depend on
// the machine, one on bash and one on root, and skip without it. Contents are checked by
// decompressing the result or by comparing it with the frame made from the plain file.
class InputKinds : public ToolTest {
protected:
    // data; link, a symbolic link to it; shared and twin, one file under
    // two names; fifo, a FIFO.
    void make_inputs() const {
        write_file(path("data"), sample_bytes(5000));
        // The target is relative, so it resolves from the link's own directory, where data lies.
        ASSERT_EQ(::symlink("data", path("link").c_str()), 0);
        write_file(path("shared"), sample_bytes(3000));
        ASSERT_EQ(::link(path("shared").c_str(), path("twin").c_str()), 0);
        // Nobody writes to this FIFO, so an ordinary blocking open for reading would never return.
        // The tests name it only in runs that must be refused.
        ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    }
};

TEST_F(InputKinds, AnOutputBesideALinkOrASpecialFileNeedsForce) {
    make_inputs();
    // Taken once, before the first refusal, so that an output left by one run, or an input removed
    // by --rm, also shows in the comparisons after it.
    const std::vector<std::string> before = directory_listing();
    const struct {
        std::vector<std::string> arguments;
        std::string reason;
    } refusals[] = {
        {{path("link")}, path("link") + ": is a symbolic link; use -f to follow it"},
        {{"--rm", path("shared")}, path("shared") + ": has 1 other hard link; use -f to force"},
        {{path("fifo")}, path("fifo") + ": is not a regular file; use -c or -f"},
        {{"-d", path("fifo")}, path("fifo") + ": is not a regular file; use -c or -f"},
    };
    for (const auto& c : refusals) {
        const ToolRun run = zeltra(c.arguments);
        EXPECT_EQ(run.exit_code, 1) << c.reason;
        EXPECT_EQ(run.error, "zeltra: " + c.reason + "\n");
        EXPECT_EQ(directory_listing(), before) << c.reason;
    }
    // A file with other names is compressed beside itself while it stays.
    EXPECT_EQ(zeltra({path("twin")}).exit_code, 0);
    EXPECT_TRUE(zeltra({"-dc", path("twin.zlt")}).output == sample_bytes(3000));
    ASSERT_EQ(::unlink(path("twin.zlt").c_str()), 0);
    // Standard output and -o read them.
    const std::string data_frame = zeltra({"-c", path("data")}).output;
    // Equal byte for byte, so the frame may not depend on the name under which the data was
    // reached.
    EXPECT_TRUE(zeltra({"-c", path("link")}).output == data_frame);
    EXPECT_EQ(zeltra({"-o", path("out.zlt"), path("shared")}).exit_code, 0);
    EXPECT_TRUE(zeltra({"-dc", path("out.zlt")}).output == sample_bytes(3000));

    // -f writes beside them.
    ASSERT_EQ(zeltra({"-f", path("link"), path("shared")}).exit_code, 0);
    EXPECT_TRUE(read_file(path("link.zlt")) == data_frame);
    EXPECT_TRUE(zeltra({"-dc", path("shared.zlt")}).output == sample_bytes(3000));
}

TEST_F(InputKinds, AProcessSubstitutionGoesToStandardOutputOnly) {
    if (::access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "no bash";
    const driver_test::DriverOptions options{temporary_directory(), {}};
    // bash puts the first argument after the command string into $0, which hands over the tool's
    // path without quoting it into the script. The substitution <(echo hi) becomes a path under
    // /dev/fd.
    const ToolRun refused = run_program("/bin/bash", {"-c", "\"$0\" <(echo hi)", tool_path()}, "", options);
    EXPECT_EQ(refused.exit_code, 1);
    // The descriptor number in the path is bash's choice, so only the text before it and the text
    // after it are compared. rfind with position 0 tests for a prefix.
    EXPECT_EQ(refused.error.rfind("zeltra: /dev/fd/", 0), 0u) << refused.error;
    const std::string reason = ": is not a regular file; use -c or -f\n";
    EXPECT_EQ(refused.error.substr(refused.error.size() - reason.size()), reason);
    const ToolRun written = run_program("/bin/bash", {"-c", "\"$0\" -c <(echo hi)", tool_path()}, "", options);
    EXPECT_EQ(written.exit_code, 0) << written.error;
    EXPECT_EQ(zeltra({"-d"}, written.output).output, "hi\n");
}

TEST_F(InputKinds, RemovingALinkWarnsThatTheDataStays) {
    make_inputs();
    // A third name for the file, so that removing shared leaves 2 other links.
    ASSERT_EQ(::link(path("shared").c_str(), path("triplet").c_str()), 0);
    // The order of the cases counts, since each run removes a name for good. shared goes first,
    // while twin and triplet both exist, which gives the 2 in its warning; after twin, one name is
    // left. The last case would warn too, but for the q in -fq.
    const struct {
        std::vector<std::string> arguments;
        std::string removed;
        std::string warning;
    } cases[] = {
        {{"-f", "--rm", path("shared")}, "shared",
         "zeltra: " + path("shared") +
             ": warning: removed this name only; the data stays under its 2 other hard links\n"},
        {{"-f", "--rm", path("link")}, "link",
         "zeltra: " + path("link") + ": warning: removed the symbolic link; the file it points to stays\n"},
        {{"-fq", "--rm", path("twin")}, "twin", ""},
    };
    for (const auto& c : cases) {
        const ToolRun run = zeltra(c.arguments);
        EXPECT_EQ(run.exit_code, 0) << c.removed << run.error;
        EXPECT_EQ(run.error, c.warning);
        // exists() follows symbolic links, so a link left dangling would also count as gone. The
        // check of data after the loop rules that out.
        EXPECT_FALSE(std::filesystem::exists(path(c.removed))) << c.removed;
        EXPECT_TRUE(std::filesystem::exists(path(c.removed + ".zlt"))) << c.removed;
    }
    EXPECT_TRUE(read_file(path("data")) == sample_bytes(5000));
    EXPECT_TRUE(read_file(path("triplet")) == sample_bytes(3000));
}

TEST_F(InputKinds, RunAsRootTheOutputKeepsTheOwner) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root";
    write_file(path("data"), sample_bytes(5000));
    // Numeric ids need no account behind them. Giving a file to another user takes root, hence the
    // skip above.
    ASSERT_EQ(::chown(path("data").c_str(), 1234, 5678), 0);
    // --rm takes data away, so the next run has to create it anew and set its owner again. That
    // run has no --rm, so data.zlt stays and both files can be examined.
    ASSERT_EQ(zeltra({"--rm", path("data")}).exit_code, 0);
    ASSERT_EQ(zeltra({"-d", path("data.zlt")}).exit_code, 0);
    for (const char* name : {"data.zlt", "data"}) {
        struct stat status {};
        ASSERT_EQ(::stat(path(name).c_str(), &status), 0);
        EXPECT_EQ(status.st_uid, 1234u) << name;
        EXPECT_EQ(status.st_gid, 5678u) << name;
    }
}

}  // namespace
}  // namespace zeltra::cli_test

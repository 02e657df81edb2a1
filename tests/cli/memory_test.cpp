// zeltra on forged files and on a file that truly expands to much: the
// message of each forgery, and --memory.
#include <gtest/gtest.h>

#include "support/forged_frames.h"
#include "support/tool_process.h"

namespace zeltra::cli_test {
namespace {

using driver_test::write_file;

class Memory : public ToolTest {
protected:
    void write_stream(const std::string& name, const frame_test::Bytes& bytes) const {
        write_file(path(name), std::string(bytes.begin(), bytes.end()));
    }
};

// The tool's words for what zeltra_error_string says.
std::string tool_words(const std::string& library_words) {
    if (library_words == "unexpected end of input") return "unexpected end of file";
    return library_words;
}

TEST_F(Memory, ForgedFilesFailWithTheirReason) {
    for (const frame_test::ForgedStream& forged : frame_test::forged_streams()) {
        SCOPED_TRACE(forged.name);
        write_stream("forged.zlt", forged.bytes);
        for (const char* threads : {"-T1", "-T0"}) {
            const ToolRun run = zeltra({"-t", threads, path("forged.zlt")});
            if (forged.error.empty()) {
                EXPECT_EQ(run.exit_code, 0);
                EXPECT_EQ(run.error, "");
                continue;
            }
            EXPECT_EQ(run.exit_code, 1);
            // "damaged block N" goes on with " at byte M".
            const std::string start = "zeltra: " + path("forged.zlt") + ": " + tool_words(forged.error);
            EXPECT_EQ(run.error.substr(0, start.size()), start) << run.error;
        }
    }
}

TEST_F(Memory, LimitDecidesHowManyLargeBlocksAndRefusesLessThanOne) {
    // 1 GiB of zeros in blocks of 256 MiB, in 200-odd bytes.
    write_stream("zeros.zlt", frame_test::zeros_frame(256u << 20, 4));
    for (const char* limit : {"--memory=300M", "-M1G", "-M0"}) {
        const ToolRun run = zeltra({"-t", "-T0", limit, path("zeros.zlt")});
        EXPECT_EQ(run.exit_code, 0) << limit << ": " << run.error;
    }
    const std::string refusal = "zeltra: " + path("zeros.zlt") +
                                ": decoding needs 257 MiB of memory; the limit is 100 MiB (--memory=SIZE raises it)\n";
    for (const char* limit : {"--memory=100M", "-M102400K"}) {
        const ToolRun run = zeltra({"-dc", limit, path("zeros.zlt")});
        EXPECT_EQ(run.exit_code, 1) << limit;
        EXPECT_EQ(run.error, refusal);
        EXPECT_EQ(run.output, "");
    }
}

}  // namespace
}  // namespace zeltra::cli_test

// What --list prints on standard output: a line per file under a header
// that comes with the first line, so that a file that fails to list prints
// nothing there; a totals line when several files were listed; with -v,
// each frame and block before its file's line, as they are read.
#pragma once

#include <cstdint>
#include <string>

#include "cli/frame_stream.h"

namespace zeltra::cli {

class ListReport : private ListObserver {
public:
    explicit ListReport(bool verbose) : verbose_(verbose) {}

    // The observer for the walk of the file named name: nothing unless
    // verbose.
    ListObserver* details_of(const std::string& name);

    // The line of a file listed whole.
    void add(const Outcome& outcome, const std::string& name);

    // The totals line, when more than one file was listed.
    void finish();

private:
    void frame_started(std::uint64_t number, std::uint64_t offset, const frame::FrameHeader& header) override;
    void block_listed(const frame::BlockInfo& block) override;
    void skippable_listed(const frame::SkippableInfo& skippable) override;
    void frame_ended(std::uint64_t number, std::uint64_t end, std::uint64_t checksum) override;

    bool verbose_;
    bool header_printed_ = false;
    std::string detailed_name_;
    std::uint64_t frame_blocks_ = 0;
    Outcome totals_;
    std::uint64_t files_ = 0;
};

}  // namespace zeltra::cli

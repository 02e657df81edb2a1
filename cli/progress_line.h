// The progress line on standard error: percentage when the input's size is
// known, bytes done, speed and ratio; redrawn at most five times a second and
// cleared when the file is done.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace zeltra::cli {

class ProgressLine {
public:
    // input_size: of the file being read, when known. compressing: whether
    // the content is what is read (else the frame is).
    ProgressLine(bool enabled, std::string name, std::optional<std::uint64_t> input_size, bool compressing);
    ~ProgressLine() { clear(); }
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    void update(std::uint64_t content, std::uint64_t framed);
    void clear();

private:
    bool enabled_;
    bool shown_ = false;
    std::string name_;
    std::optional<std::uint64_t> input_size_;
    bool compressing_;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point last_draw_;
};

}  // namespace zeltra::cli

/*
 * Keeps one status line on standard error and redraws it in place while data goes through. update
 * can be called for each chunk, as it returns at once when disabled or when the last drawing is
 * under 200 ms old; clear erases the line and does nothing when none is shown.
 */
#include "cli/progress_line.h"

#include <cstdio>

#include "cli/messages.h"

namespace zeltra::cli {
namespace {

constexpr std::chrono::milliseconds kRedrawInterval{200};

}  // namespace

ProgressLine::ProgressLine(bool enabled, std::string name, std::optional<std::uint64_t> input_size,
                           bool compressing)
    : enabled_(enabled),
      name_(std::move(name)),
      input_size_(input_size),
      compressing_(compressing),
      start_(std::chrono::steady_clock::now()),
      last_draw_(start_) {}

void ProgressLine::update(std::uint64_t content, std::uint64_t framed) {
    if (!enabled_) return;
    const auto now = std::chrono::steady_clock::now();
    // last_draw_ begins equal to start_, so a quick file draws nothing and seconds below cannot be
    // zero.
    if (now - last_draw_ < kRedrawInterval) return;
    last_draw_ = now;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    std::string line = name_ + ":";
    // An empty input would divide by zero.
    if (input_size_ && *input_size_ > 0) {
        // The percentage follows what is read: 50 of 200 input bytes show as 25%, whichever
        // direction the data goes.
        const double read = static_cast<double>(compressing_ ? content : framed);
        char percent[16];
        std::snprintf(percent, sizeof percent, " %3.0f%%", 100.0 * read / static_cast<double>(*input_size_));
        line += percent;
    }
    line += " " + human_size(static_cast<double>(content));
    line += ", " + human_size(static_cast<double>(content) / seconds) + "/s";
    line += ", ratio " + ratio_text(static_cast<double>(framed), static_cast<double>(content));
    // Back to the start of the line, the line, then erase what an earlier,
    // longer line left.
    std::fprintf(stderr, "\r%s\033[K", line.c_str());
    std::fflush(stderr);
    shown_ = true;
}

void ProgressLine::clear() {
    if (!shown_) return;
    std::fprintf(stderr, "\r\033[K");
    std::fflush(stderr);
    // Keeps the destructor from erasing again whatever was printed since.
    shown_ = false;
}

}  // namespace zeltra::cli

// An output file that appears under its name only when it is complete: it is
// written as a temporary file in the target's directory and renamed at the
// end. Until then, the temporary file goes on any error, on destruction and
// on SIGINT, SIGTERM and SIGHUP.
#pragma once

#include <sys/stat.h>

#include <string>

namespace zeltra::cli {

class TemporaryOutput {
public:
    // Creates the temporary file beside target; throws std::runtime_error.
    explicit TemporaryOutput(const std::string& target);
    ~TemporaryOutput();
    TemporaryOutput(const TemporaryOutput&) = delete;
    TemporaryOutput& operator=(const TemporaryOutput&) = delete;

    int descriptor() const { return descriptor_; }
    const std::string& path() const { return path_; }

    // Gives the file the owner (where permitted), the permission bits and
    // the times of source when there is one, closes it and renames it to the
    // target, replacing an existing file only when replace is set. Throws
    // std::runtime_error.
    void commit(const struct stat* source, bool replace);

private:
    void discard();

    std::string target_;
    std::string path_;
    int descriptor_ = -1;
};

}  // namespace zeltra::cli

// An open input of the tool: a named file, or standard input for "-", with
// what the checks before compressing it need to know.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zeltra::cli {

class InputFile {
public:
    // Opens name without waiting for a writer of a FIFO and without making
    // a terminal the controlling one. Throws std::runtime_error with the
    // system's reason, or "is a directory".
    explicit InputFile(const std::string& name);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    int descriptor() const { return descriptor_; }
    bool is_standard() const { return standard_; }
    // The name messages give it: the path, or "(stdin)".
    const std::string& name() const { return name_; }
    const struct stat& status() const { return status_; }
    bool is_regular() const { return S_ISREG(status_.st_mode); }
    // Whether the name is a symbolic link (to the file that was opened).
    bool is_symbolic_link() const { return symbolic_link_; }

    // The bytes left to read, when the input is a regular file.
    std::optional<std::uint64_t> size_left() const;

private:
    bool standard_;
    bool symbolic_link_ = false;
    std::string name_;
    int descriptor_ = -1;
    struct stat status_ {};
};

// Reads the rest of input: a regular file in one read (one byte more shows
// the end), a pipe in reads that double. Throws std::runtime_error.
std::vector<std::uint8_t> read_whole(InputFile& input);

}  // namespace zeltra::cli

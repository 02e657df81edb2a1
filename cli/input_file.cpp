/*
 * Opens an input and records what later checks ask about: whether the name is a link, and the
 * status of what was opened. The descriptor is closed again unless it is standard input's.
 * read_whole and size_left both count from the current file position, so bytes already read are
 * left out.
 */
#include "cli/input_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "cli/fd_stream.h"
#include "cli/messages.h"

namespace zeltra::cli {
namespace {

// Closes descriptor (unless it is standard input's) and throws reason, or
// the system's reason when there is none.
[[noreturn]] void close_and_throw(int descriptor, const char* reason) {
    // A constructor that throws runs no destructor, so the descriptor is closed here. close may
    // overwrite errno, which is therefore kept and put back for throw_system_error.
    const int error = errno;
    if (descriptor != STDIN_FILENO) ::close(descriptor);
    if (reason != nullptr) throw std::runtime_error(reason);
    errno = error;
    throw_system_error();
}

}  // namespace

InputFile::InputFile(const std::string& name) : standard_(name == "-"), name_(standard_ ? kStandardInputName : name) {
    if (standard_) {
        descriptor_ = STDIN_FILENO;
    } else {
        struct stat link;
        if (::lstat(name.c_str(), &link) != 0) throw_system_error();
        symbolic_link_ = S_ISLNK(link.st_mode);
        // O_NONBLOCK: a FIFO with no writer yet must not hang the open; reads
        // then block again.
        descriptor_ = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (descriptor_ < 0) throw_system_error();
        const int flags = ::fcntl(descriptor_, F_GETFL);
        if (flags < 0 || ::fcntl(descriptor_, F_SETFL, flags & ~O_NONBLOCK) != 0) close_and_throw(descriptor_, nullptr);
    }
    if (::fstat(descriptor_, &status_) != 0) close_and_throw(descriptor_, nullptr);
    if (S_ISDIR(status_.st_mode)) close_and_throw(descriptor_, "is a directory");
}

InputFile::~InputFile() {
    if (!standard_) ::close(descriptor_);
}

std::vector<std::uint8_t> read_whole(InputFile& input) {
    // For a regular file with 1000 bytes left the buffer has 1001, so one read_fully returns 1000
    // and ends the loop. Without a size it starts at 1 MiB plus one byte and doubles whenever it
    // fills.
    std::vector<std::uint8_t> content(static_cast<std::size_t>(input.size_left().value_or(1u << 20)) + 1);
    std::size_t size = 0;
    for (;;) {
        size += read_fully(input.descriptor(), content.data() + size, content.size() - size);
        if (size < content.size()) break;
        content.resize(content.size() * 2);
    }
    content.resize(size);
    return content;
}

std::optional<std::uint64_t> InputFile::size_left() const {
    if (!is_regular()) return std::nullopt;
    const off_t here = ::lseek(descriptor_, 0, SEEK_CUR);
    // A position past the end gives no size, as the negative difference would wrap to a huge
    // count.
    if (here < 0 || here > status_.st_size) return std::nullopt;
    return static_cast<std::uint64_t>(status_.st_size - here);
}

}  // namespace zeltra::cli

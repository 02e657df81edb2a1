#include "cli/fd_stream.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace zeltra::cli {

void throw_system_error() { throw std::runtime_error(std::strerror(errno)); }

DescriptorSource::DescriptorSource(int descriptor) : descriptor_(descriptor) {
    struct stat status;
    seekable_ = ::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
}

std::size_t DescriptorSource::read(std::uint8_t* buffer, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::read(descriptor_, buffer + done, size - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw_system_error();
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

std::uint64_t DescriptorSource::skip(std::uint64_t size) {
    if (!seekable_) return ByteSource::skip(size);
    struct stat status;
    const off_t here = ::lseek(descriptor_, 0, SEEK_CUR);
    if (here < 0 || ::fstat(descriptor_, &status) != 0) throw_system_error();
    const std::uint64_t left = status.st_size > here ? static_cast<std::uint64_t>(status.st_size - here) : 0;
    const std::uint64_t skipped = size < left ? size : left;
    if (::lseek(descriptor_, static_cast<off_t>(skipped), SEEK_CUR) < 0) throw_system_error();
    return skipped;
}

void DescriptorSink::write(const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t put = ::write(descriptor_, data, size);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) throw_system_error();
        data += put;
        size -= static_cast<std::size_t>(put);
    }
}

}  // namespace zeltra::cli

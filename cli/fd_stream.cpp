/*
 * Loops over the raw system calls so that callers see whole transfers: partial counts are
 * continued and interrupted calls repeated. Failed reads and seeks go through throw_system_error,
 * failed writes throw WriteError. skip_bytes falls back on read_fully where it cannot seek.
 */
#include "cli/fd_stream.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace zeltra::cli {

void throw_system_error() { throw std::runtime_error(std::strerror(errno)); }

std::size_t read_fully(int descriptor, std::uint8_t* buffer, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        // A pipe may hand over fewer bytes than asked for long before its end, so only a result of
        // 0 ends the input.
        const ssize_t got = ::read(descriptor, buffer + done, size - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw_system_error();
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

void write_fully(int descriptor, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t put = ::write(descriptor, data, size);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) throw WriteError(std::strerror(errno));
        data += put;
        size -= static_cast<std::size_t>(put);
    }
}

std::uint64_t skip_bytes(int descriptor, std::uint64_t size) {
    struct stat status;
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        std::uint8_t discard[16384];
        std::uint64_t skipped = 0;
        while (skipped < size) {
            const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof discard, size - skipped));
            const std::size_t got = read_fully(descriptor, discard, want);
            skipped += got;
            if (got < want) break;
        }
        return skipped;
    }
    const off_t here = ::lseek(descriptor, 0, SEEK_CUR);
    if (here < 0) throw_system_error();
    // lseek moves past the end of a file without an error, so the skip is cut to what is there:
    // asked for 500 bytes with 200 left, it moves 200 and returns 200, and the caller can tell.
    const std::uint64_t left = status.st_size > here ? static_cast<std::uint64_t>(status.st_size - here) : 0;
    const std::uint64_t skipped = std::min(size, left);
    if (::lseek(descriptor, static_cast<off_t>(skipped), SEEK_CUR) < 0) throw_system_error();
    return skipped;
}

}  // namespace zeltra::cli

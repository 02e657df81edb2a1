// The platform layer on POSIX systems.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <utility>
#include <vector>

#include "driver/platform.h"

namespace zeltra::platform {
namespace {

// New files get the permissions the user's umask leaves of read-write.
constexpr mode_t kNewFileMode = 0666;

// The largest count one read or write call is asked for; some systems refuse
// counts above 2 GiB.
constexpr std::uint64_t kMaxTransfer = std::uint64_t{1} << 30;

// An inode number is unique only within its device, so both must match.
bool same_identity(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
    // Without this check a self-assignment would close the descriptor and lose it. Setting the
    // source to -1 afterwards leaves a single owner, so the descriptor is not closed twice.
    if (this != &other) {
        close();
        native_ = other.native_;
        other.native_ = -1;
    }
    return *this;
}

FileHandle::~FileHandle() { close(); }

// Resetting to -1 makes a later call do nothing, such as the destructor's after an explicit close;
// by then the system may have given the same number to another file.
void FileHandle::close() {
    if (native_ >= 0) ::close(native_);
    native_ = -1;
}

FileHandle open_for_reading(const std::string& path) {
    FileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat status {};
    // Opening a directory read-only succeeds and only reading it would fail, so directories are
    // turned away here.
    if (file.is_open() && (::fstat(file.native(), &status) != 0 || S_ISDIR(status.st_mode))) {
        file.close();
    }
    return file;
}

FileHandle create_for_writing(const std::string& path) {
    return FileHandle(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kNewFileMode));
}

std::optional<std::uint64_t> file_size(const FileHandle& file) {
    struct stat status {};
    // st_size is signed; a negative value would become a huge size in the cast.
    if (::fstat(file.native(), &status) != 0 || status.st_size < 0) return std::nullopt;
    return static_cast<std::uint64_t>(status.st_size);
}

std::uint64_t read_fully(const FileHandle& file, void* buffer, std::uint64_t size) {
    auto* bytes = static_cast<unsigned char*>(buffer);
    std::uint64_t done = 0;
    // A request for 2.5 GiB goes out as 1 GiB, 1 GiB and 0.5 GiB when each call is met in full;
    // after a short read the rest is asked for again.
    while (done < size) {
        const std::uint64_t wanted = std::min(size - done, kMaxTransfer);
        const ssize_t got = ::read(file.native(), bytes + done, static_cast<std::size_t>(wanted));
        // A signal arrived before any data, so the same range is tried again. Zero (end of file)
        // and other errors end the loop with the count so far.
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<std::uint64_t>(got);
    }
    return done;
}

bool write_fully(const FileHandle& file, const void* data, std::uint64_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::uint64_t done = 0;
    while (done < size) {
        const std::uint64_t wanted = std::min(size - done, kMaxTransfer);
        const ssize_t put = ::write(file.native(), bytes + done, static_cast<std::size_t>(wanted));
        if (put < 0 && errno == EINTR) continue;
        // Zero counts as failure too, since retrying a write that makes no progress could loop
        // forever.
        if (put <= 0) return false;
        done += static_cast<std::uint64_t>(put);
    }
    return true;
}

bool is_same_file(const FileHandle& file, const std::string& path) {
    struct stat open_status {};
    struct stat named_status {};
    // A path that names nothing makes stat fail, so an output file yet to be created counts as
    // different.
    return ::fstat(file.native(), &open_status) == 0 && ::stat(path.c_str(), &named_status) == 0 &&
           same_identity(open_status, named_status);
}

std::string temporary_directory() {
    const char* configured = std::getenv("TMPDIR");
    return configured != nullptr && *configured != '\0' ? configured : "/tmp";
}

std::optional<TemporaryFile> create_temporary_file(const std::string& directory,
                                                   const std::string& prefix) {
    std::string pattern = directory;
    if (pattern.empty() || pattern.back() != '/') pattern += '/';
    // The directory "/tmp" and prefix "kw" give "/tmp/kwXXXXXX". mkostemp replaces the six X's in
    // place, hence the writable, null-terminated copy, from which the final name is read back.
    pattern += prefix + "XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    FileHandle file(::mkostemp(name.data(), O_CLOEXEC));
    if (!file.is_open()) return std::nullopt;
    return TemporaryFile{std::move(file), std::string(name.data())};
}

bool delete_on_close(const FileHandle& file, const std::string& path) {
    // The name goes now; the data lives on until the last descriptor closes.
    return is_same_file(file, path) && ::unlink(path.c_str()) == 0;
}

void* allocate_memory(std::size_t size) { return std::malloc(size); }

void release_memory(void* pointer) { std::free(pointer); }

}  // namespace zeltra::platform

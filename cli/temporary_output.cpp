#include "cli/temporary_output.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <vector>

#include "cli/fd_stream.h"
#include "cli/messages.h"
#include "cli/signal_cleanup.h"

namespace zeltra::cli {
namespace {

// ".NAME.XXXXXX" in the target's directory: hidden, and on the same file
// system, so that the rename is atomic.
std::string temporary_pattern(const std::string& target) {
    const std::size_t slash = target.rfind('/');
    // The slash stays with the directory: "out/a.zlt" gives "out/.a.zlt.XXXXXX", and "a.zlt" gives
    // ".a.zlt.XXXXXX".
    const std::string directory = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    return directory + "." + name + ".XXXXXX";
}

void rename_into_place(const std::string& from, const std::string& to, bool replace) {
    if (replace) {
        if (::rename(from.c_str(), to.c_str()) != 0) throw_system_error();
        return;
    }
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return;
    if (errno == EEXIST) throw std::runtime_error(kFileExists);
    if (errno != EINVAL && errno != ENOSYS) throw_system_error();
    // A file system without RENAME_NOREPLACE: a hard link refuses to replace.
    if (::link(from.c_str(), to.c_str()) != 0) {
        if (errno == EEXIST) throw std::runtime_error(kFileExists);
        throw_system_error();
    }
    ::unlink(from.c_str());
}

// The input's owner and group, as root; else its group, when the user is
// in it; else the creator's, which is no error.
void keep_owner(int descriptor, const struct stat& source) {
    if (::fchown(descriptor, source.st_uid, source.st_gid) == 0) return;
    const int group_only = ::fchown(descriptor, static_cast<uid_t>(-1), source.st_gid);
    static_cast<void>(group_only);
}

}  // namespace

TemporaryOutput::TemporaryOutput(const std::string& target) : target_(target) {
    std::string pattern = temporary_pattern(target);
    // mkostemp writes the chosen name over the X's, so it needs a writable, null-terminated
    // buffer.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    {
        // A signal between creating the file and registering its path would leave the file behind.
        SignalHold hold;
        descriptor_ = ::mkostemp(name.data(), O_CLOEXEC);
        if (descriptor_ < 0) throw_system_error();
        path_ = name.data();
        set_cleanup_path(path_);
    }
}

TemporaryOutput::~TemporaryOutput() { discard(); }

void TemporaryOutput::discard() {
    if (descriptor_ >= 0) ::close(descriptor_);
    descriptor_ = -1;
    if (path_.empty()) return;
    SignalHold hold;
    ::unlink(path_.c_str());
    set_cleanup_path("");
    path_.clear();
}

void TemporaryOutput::commit(const struct stat* source, bool replace) {
    if (source != nullptr) {
        const struct timespec times[2] = {source->st_atim, source->st_mtim};
        keep_owner(descriptor_, *source);  // before the mode: a change of owner may clear its bits
        if (::fchmod(descriptor_, source->st_mode & 0777) != 0 || ::futimens(descriptor_, times) != 0) {
            throw_system_error();
        }
    }
    const int descriptor = descriptor_;
    descriptor_ = -1;
    if (::close(descriptor) != 0) throw_system_error();
    SignalHold hold;
    rename_into_place(path_, target_, replace);
    set_cleanup_path("");
    path_.clear();
}

}  // namespace zeltra::cli

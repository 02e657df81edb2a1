/*
 * Hands each input to a callback in command-line order and descends into directories through a
 * recursive helper. The bool that each step returns is folded into one result, so a failure is
 * remembered while the remaining inputs still run. The walk filters by suffix, but a name given
 * directly reaches the callback whatever its ending.
 */
#include "cli/input_walk.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "cli/messages.h"

namespace zeltra::cli {
namespace {

using Process = std::function<bool(const std::string&)>;

bool wanted_in_walk(const Options& options, const std::string& name) {
    switch (options.mode) {
    case Mode::compress: return !has_suffix(name, options.suffix);
    case Mode::benchmark:
    case Mode::train: return true;
    default: return has_suffix(name, options.suffix);
    }
}

bool is_directory(const std::string& path) {
    struct stat status;
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool walk(const Options& options, const std::string& directory, const Process& process) {
    // Names are collected first because the iterator yields them in no set order; an error partway
    // drops them all and fails this directory.
    std::vector<std::string> names;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(directory, error), end; !error && entry != end;
         entry.increment(error)) {
        names.push_back(entry->path().filename().string());
    }
    if (error) {
        report_error(directory, std::strerror(error.value()));
        return false;
    }
    std::sort(names.begin(), names.end());
    const std::string prefix = directory.back() == '/' ? directory : directory + "/";
    bool all_succeeded = true;
    for (const std::string& name : names) {
        const std::string path = prefix + name;
        struct stat link;
        // lstat sees the link itself, so a link to a directory is skipped below and cannot lead
        // the walk into a cycle, while a link to a file goes on to the suffix test.
        if (::lstat(path.c_str(), &link) != 0) {
            report_error(path, std::strerror(errno));
            all_succeeded = false;
        } else if (S_ISDIR(link.st_mode)) {
            all_succeeded &= walk(options, path, process);
        } else if (S_ISLNK(link.st_mode) && is_directory(path)) {
            continue;
        } else if (wanted_in_walk(options, path) && !process(path)) {
            all_succeeded = false;
        }
    }
    return all_succeeded;
}

}  // namespace

bool has_suffix(const std::string& name, const std::string& suffix) {
    const std::size_t base = name.rfind('/') + 1;  // 0 without a slash
    // With suffix ".zlt", "a/.zlt" has 6 - 2 = 4 characters in its last part, not more than 4, so
    // it fails; the same test keeps the subtraction after it from wrapping.
    return name.size() - base > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool for_each_input(const Options& options, const Process& process) {
    bool all_succeeded = true;
    for (const std::string& name : options.files) {
        if (options.recursive && name != "-" && is_directory(name)) {
            all_succeeded &= walk(options, name, process);
        } else if (!process(name)) {
            all_succeeded = false;
        }
    }
    return all_succeeded;
}

}  // namespace zeltra::cli

/*
 * Turns the paths of a command line into a flat list of files and loads a file whole into memory.
 * Problems with a path surface as InputError with that path at the front of the message. Folders
 * are read one level deep; what lies in their subfolders is not listed.
 */
#include "bench/input_files.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace bench {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> regular_files_in(const fs::path& folder) {
    std::vector<std::string> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (entry.is_regular_file()) files.push_back(entry.path().string());
    }
    // A directory iterator promises no order; sorting gives the same order on each run.
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

std::vector<std::string> expand_inputs(const std::vector<std::string>& inputs) {
    std::vector<std::string> files;
    for (const std::string& input : inputs) {
        std::error_code error;
        // The overload with an error code does not throw, so a path that does not exist fails both
        // tests and reaches the last branch.
        if (fs::is_directory(input, error)) {
            try {
                const std::vector<std::string> found = regular_files_in(input);
                files.insert(files.end(), found.begin(), found.end());
            } catch (const fs::filesystem_error& failure) {
                throw InputError(input + ": " + failure.code().message());
            }
        } else if (fs::is_regular_file(input, error)) {
            files.push_back(input);
        } else {
            throw InputError(input + ": not a file or folder");
        }
    }
    return files;
}

std::vector<std::uint8_t> read_file(const std::string& path) {
    // Opened at its end, so that tellg gives the size; the seekg below goes back before reading.
    std::ifstream stream(path, std::ios::binary | std::ios::ate);
    if (!stream) throw InputError(path + ": cannot open");
    const std::streamoff size = stream.tellg();
    // Must come before the cast to unsigned, which would turn a failed tellg's -1 into a huge
    // size.
    if (size < 0) throw InputError(path + ": cannot tell its size");
    if (static_cast<std::uint64_t>(size) > kMaxInputSize) {
        throw InputError(path + ": larger than the " + std::to_string(kMaxInputSize) +
                         " bytes every codec here takes");
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    stream.seekg(0);
    if (!stream.read(reinterpret_cast<char*>(bytes.data()), size)) {
        throw InputError(path + ": cannot read");
    }
    return bytes;
}

}  // namespace bench

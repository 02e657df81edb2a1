/*
 * Opens either a temporary output or the named file, and hands back a handle that is not open when
 * a step fails.
 */
#include "driver/output_file.h"

#include <cstdio>

#include "driver/command_line.h"

namespace zeltra::driver {
namespace {

platform::FileHandle open_temporary_output() {
    auto temporary = platform::create_temporary_file(platform::temporary_directory(), "kw");
    if (!temporary) return {};
    std::printf("\n Output file is: %s", temporary->path.c_str());
    if (!platform::delete_on_close(temporary->file, temporary->path)) return {};
    // The explicit move is needed: returning a member does not move it implicitly, and FileHandle
    // cannot be copied.
    return std::move(temporary->file);
}

}  // namespace

platform::FileHandle open_output(const std::string& argument, const platform::FileHandle& input) {
    if (asks_for_temporary_output(argument)) return open_temporary_output();
    // Truncating the input before it is read would destroy it.
    if (platform::is_same_file(input, argument)) return {};
    return platform::create_for_writing(argument);
}

}  // namespace zeltra::driver

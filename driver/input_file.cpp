#include "driver/input_file.h"

#include <cstdio>

#include "driver/exit_codes.h"
#include "driver/messages.h"

namespace zeltra::driver {

int read_input(const platform::FileHandle& file, std::uint32_t max_size, InputData& data) {
    const auto size = platform::file_size(file);
    if (!size) return report_read_failure();
    if (*size > max_size) {
        std::printf("\n Error: Input file too large.");
        return kExitFileError;
    }
    data.size = static_cast<std::uint32_t>(*size);
    data.bytes = allocate_buffer(data.size);
    if (!data.bytes) return report_out_of_memory();
    // A file that shrank, or a read error, leaves bytes that never arrived.
    if (platform::read_fully(file, data.bytes.get(), data.size) != data.size) return report_read_failure();
    return kExitSuccess;
}

}  // namespace zeltra::driver

// Reading the whole input file into memory.
#pragma once

#include <cstdint>

#include "driver/buffer.h"
#include "driver/platform.h"

namespace zeltra::driver {

struct InputData {
    Buffer bytes;
    std::uint32_t size = 0;
};

// Reads the whole file into data; a file longer than max_size is refused.
// Returns kExitSuccess, or the exit code after printing why it failed.
int read_input(const platform::FileHandle& file, std::uint32_t max_size, InputData& data);

}  // namespace zeltra::driver

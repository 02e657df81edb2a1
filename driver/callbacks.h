// The callbacks the driver gives compress_block.
#pragma once

#include <cstdint>

namespace zeltra::driver {

// Memory for the compressor's working tables, from the platform.
void* driver_alloc(std::uint32_t n);
bool driver_free(void* pointer);

// Never stops the compression and prints nothing.
bool driver_progress(std::uint32_t coded, std::uint32_t written);

}  // namespace zeltra::driver

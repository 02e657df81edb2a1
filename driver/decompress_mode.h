// Decompress mode: a block file becomes the bytes it was made from.
#pragma once

#include <cstdint>

#include "driver/platform.h"

namespace zeltra::driver {

// Block files beyond this cannot be described by 32-bit sizes.
inline constexpr std::uint32_t kMaxBlockFile = 0xFFFFFFFFu;

// Checks and decodes the size bytes of block, which may come from anywhere,
// and writes the result to output. Returns kExitSuccess, or the exit code
// after printing why it failed.
int decompress_file(const std::uint8_t* block, std::uint32_t size, const platform::FileHandle& output);

}  // namespace zeltra::driver

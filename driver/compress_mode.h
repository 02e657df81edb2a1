// Compress mode: the input file becomes one block in the output file.
#pragma once

#include <cstdint>

#include "driver/platform.h"

namespace zeltra::driver {

// The largest input whose block buffer size, size + 4, still fits 32 bits.
inline constexpr std::uint32_t kMaxCompressInput = 0xFFFFFFFFu - 4;

// Compresses size bytes of input with the given window, writes the block to
// output and proves it with both decoders. Returns kExitSuccess, or the exit
// code after printing why it failed.
int compress_file(const std::uint8_t* input, std::uint32_t size, std::uint32_t window,
                  const platform::FileHandle& output);

}  // namespace zeltra::driver

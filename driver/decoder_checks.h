// Proving a fresh block with both decoders.
#pragma once

#include <cstdint>

namespace zeltra::driver {

// Decodes block with the fast and then the small decoder and compares each
// result with the size bytes of input, printing one line per decoder.
// Returns kExitSuccess, or the exit code of the first failure.
int check_decoders(const std::uint8_t* block, const std::uint8_t* input, std::uint32_t size);

}  // namespace zeltra::driver

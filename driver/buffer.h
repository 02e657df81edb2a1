// Heap buffers for whole files and blocks.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace zeltra::driver {

struct FreeBuffer {
    void operator()(std::uint8_t* bytes) const { std::free(bytes); }
};

using Buffer = std::unique_ptr<std::uint8_t[], FreeBuffer>;

// size zero bytes, or null when they cannot be had. Zeroed, so that a
// decoder that stops short of the end of its buffer leaves known bytes
// behind; large buffers come zeroed from the system at no cost.
inline Buffer allocate_buffer(std::uint64_t size) {
    return Buffer(static_cast<std::uint8_t*>(std::calloc(size == 0 ? 1 : size, 1)));
}

}  // namespace zeltra::driver

#include "frame/block_codec.h"

#include <cstdlib>
#include <new>

#include "codec/zeltra.h"
#include "frame/levels.h"

namespace zeltra::frame {
namespace {

// Each worker thread compresses one block at a time, so a flag per thread
// tells whether its last call ran out of memory.
thread_local bool allocation_failed = false;

void* block_alloc(std::uint32_t n) {
    void* pointer = std::malloc(n);
    if (pointer == nullptr) allocation_failed = true;
    return pointer;
}

bool block_free(void* pointer) {
    std::free(pointer);
    return true;
}

}  // namespace

EncodedBlock encode_block(const std::uint8_t* input, std::uint32_t size, int level, Buffer& output) {
    output.reserve(get_needed_buffer_size(size));
    allocation_failed = false;
    const std::uint32_t length = compress_block(input, size, output.data(), window_for_level(level),
                                                block_alloc, block_free, nullptr, 0);
    if (allocation_failed) throw std::bad_alloc();
    if (length == 0 || length >= size) return {true, size};
    return {false, length};
}

bool decode_block(const std::uint8_t* block, std::uint32_t stored_size, std::uint8_t* output,
                  std::uint32_t content_size) {
    return decompress_bounded(block, stored_size, output, content_size) == content_size;
}

}  // namespace zeltra::frame

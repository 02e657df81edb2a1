// What the round-trip fuzzers share: heap callbacks, buffers of exact sizes
// and the check of a block through every decoder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "codec/zeltra.h"

namespace fuzz {

inline void* host_alloc(std::uint32_t n) { return std::malloc(n); }

inline bool host_free(void* pointer) {
    std::free(pointer);
    return true;
}

[[noreturn]] inline void fail(const char* what) {
    std::fprintf(stderr, "round trip failed: %s\n", what);
    std::abort();
}

// Heap buffers of exactly the sizes the calls are allowed to use, so that a
// sanitizer sees any access beyond them.
struct Buffer {
    explicit Buffer(std::size_t size)
        : bytes(static_cast<std::uint8_t*>(std::malloc(size != 0 ? size : 1))) {}
    ~Buffer() { std::free(bytes); }
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    std::uint8_t* bytes;
};

// A block of length bytes (not 0) from a compressor must fit its buffer of
// get_needed_buffer_size bytes and decode to input with every decoder, the
// bounded one at exactly the input's size.
inline void check_decoders(const std::uint8_t* input, std::uint32_t input_size,
                           const std::uint8_t* block, std::uint32_t length) {
    if (length > zeltra::get_needed_buffer_size(input_size) ||
        (length - zeltra::kBlockHeaderSize) % 4 != 0) {
        fail("block length");
    }
    if (zeltra::get_uncompressed_size(block) != input_size) fail("header size");

    // A block of exactly its length, so that a decoder reading beyond it is seen.
    Buffer exact_block(length);
    std::memcpy(exact_block.bytes, block, length);
    Buffer output(input_size);
    const auto check = [&](std::uint32_t result, const char* decoder) {
        if (result != input_size || std::memcmp(output.bytes, input, input_size) != 0) {
            fail(decoder);
        }
        std::memset(output.bytes, 0, input_size);
    };
    check(zeltra::decompress_fast(exact_block.bytes, output.bytes), "decompress_fast");
    check(zeltra::decompress_small(exact_block.bytes, output.bytes), "decompress_small");
    check(zeltra::decompress_bounded(exact_block.bytes, length, output.bytes, input_size),
          "decompress_bounded");
}

}  // namespace fuzz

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
// bounded one at exactly the input's size; with the dict_size bytes of dict
// (none when 0) as its dictionary, placed just before the output of the
// fast and small decoders and in a buffer of its own for the bounded one.
inline void check_decoders(const std::uint8_t* input, std::uint32_t input_size,
                           const std::uint8_t* block, std::uint32_t length,
                           const std::uint8_t* dict = nullptr, std::uint32_t dict_size = 0) {
    if (length > zeltra::get_needed_buffer_size(input_size) ||
        (length - zeltra::kBlockHeaderSize) % 4 != 0) {
        fail("block length");
    }
    if (zeltra::get_uncompressed_size(block) != input_size) fail("header size");

    // A block of exactly its length, so that a decoder reading beyond it is
    // seen; so is the dictionary.
    Buffer exact_block(length);
    std::memcpy(exact_block.bytes, block, length);
    Buffer exact_dict(dict_size);
    if (dict_size != 0) std::memcpy(exact_dict.bytes, dict, dict_size);
    Buffer joined(std::size_t{dict_size} + input_size);
    std::uint8_t* const output = joined.bytes + dict_size;
    const auto check = [&](std::uint32_t result, const char* decoder) {
        if (result != input_size || std::memcmp(output, input, input_size) != 0) fail(decoder);
        std::memset(output, 0, input_size);
    };
    if (dict_size != 0) std::memcpy(joined.bytes, dict, dict_size);
    check(zeltra::decompress_fast(exact_block.bytes, output), "decompress_fast");
    check(zeltra::decompress_small(exact_block.bytes, output), "decompress_small");
    Buffer alone(input_size);
    const std::uint32_t bounded = zeltra::decompress_bounded_dict(exact_block.bytes, length, alone.bytes, input_size,
                                                                  exact_dict.bytes, dict_size);
    if (bounded != input_size || std::memcmp(alone.bytes, input, input_size) != 0) fail("decompress_bounded");
    if (zeltra::decoded_size_dict(exact_block.bytes, length, dict_size) != input_size) fail("decoded_size");
}

}  // namespace fuzz

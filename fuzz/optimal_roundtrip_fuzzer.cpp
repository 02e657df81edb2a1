// Compresses arbitrary bytes at levels 10 to 12 and checks that every
// decoder gives them back. The first fuzz byte chooses the call: its value
// modulo 3 the level, bit 7 no checksum.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "codec/encode/optimal_compressor.h"
#include "codec/zeltra.h"

namespace {

void* host_alloc(std::uint32_t n) { return std::malloc(n); }

bool host_free(void* pointer) {
    std::free(pointer);
    return true;
}

void fail(const char* what) {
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size <= 1 || size - 1 > (1u << 24)) return 0;
    const std::uint32_t level = zeltra::encode::kFirstOptimalLevel + data[0] % 3;
    const std::uint32_t no_checksum = data[0] >> 7;
    const auto input_size = static_cast<std::uint32_t>(size - 1);

    Buffer input(input_size);
    std::memcpy(input.bytes, data + 1, input_size);
    Buffer block(zeltra::get_needed_buffer_size(input_size));
    const std::uint32_t length = zeltra::encode::compress_optimal(
        input.bytes, input_size, block.bytes, level, host_alloc, host_free, no_checksum);
    if (length == 0) return 0;
    if (length > input_size || (length - zeltra::kBlockHeaderSize) % 4 != 0) {
        fail("block length");
    }
    if (zeltra::get_uncompressed_size(block.bytes) != input_size) fail("header size");

    // A block of exactly its length, so that a decoder reading beyond it is seen.
    Buffer exact_block(length);
    std::memcpy(exact_block.bytes, block.bytes, length);
    Buffer output(input_size);
    const auto check = [&](std::uint32_t result, const char* decoder) {
        if (result != input_size || std::memcmp(output.bytes, input.bytes, input_size) != 0) {
            fail(decoder);
        }
        std::memset(output.bytes, 0, input_size);
    };
    check(zeltra::decompress_fast(exact_block.bytes, output.bytes), "decompress_fast");
    check(zeltra::decompress_small(exact_block.bytes, output.bytes), "decompress_small");
    check(zeltra::decompress_bounded(exact_block.bytes, length, output.bytes, input_size),
          "decompress_bounded");
    return 0;
}

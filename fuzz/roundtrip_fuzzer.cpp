// Compresses arbitrary bytes with an arbitrary window, checks that the block
// is the one the plain reference search makes, and that every decoder gives
// the bytes back. The first five fuzz bytes choose the call: the low bit of
// the first asks for no checksum, the next four are the window.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "codec/format/block_format.h"
#include "codec/zeltra.h"
#include "support/encode_reference_search.h"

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
    constexpr std::size_t kSettings = 5;
    if (size <= kSettings || size - kSettings > 0xFFFFFFF0u) return 0;
    const std::uint32_t no_checksum = data[0] & 1;
    const std::uint32_t window = zeltra::format::load_le32(data + 1);
    const auto input_size = static_cast<std::uint32_t>(size - kSettings);

    Buffer input(input_size);
    std::memcpy(input.bytes, data + kSettings, input_size);
    Buffer block(zeltra::get_needed_buffer_size(input_size));
    const std::uint32_t length =
        zeltra::compress_block(input.bytes, input_size, block.bytes, window, host_alloc,
                               host_free, nullptr, no_checksum);
    const std::vector<std::uint8_t> expected = zeltra::reference::compress_reference(
        std::vector<std::uint8_t>(input.bytes, input.bytes + input_size), window, no_checksum);
    if (expected.size() != length || std::memcmp(expected.data(), block.bytes, length) != 0) {
        fail("block differs from the reference search's");
    }
    if (length == 0) return 0;
    if (length > input_size + 4 || (length - zeltra::kBlockHeaderSize) % 4 != 0) {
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

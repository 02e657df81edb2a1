// The compress module's frame: the whole input as one .zlt frame, the bytes
// the native library writes for content of a known size (its one-call
// zeltra_frame_compress, and the zeltra tool for a file): the header with
// the content size, blocks of the default size, each compressed at the
// level or stored raw by the frame library's block codec, the trailer.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <new>

#include "frame/block_codec.h"
#include "frame/frame_format.h"
#include "frame/little_endian.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

using namespace zeltra::frame;

// The block codec's buffer comes from new[]: here from malloc, without the
// C++ runtime. Memory that cannot be had ends the call with a trap, which
// the caller reports.
void* operator new[](size_t size) {
    void* const pointer = malloc(size);
    if (pointer == nullptr) __builtin_trap();
    return pointer;
}

void operator delete[](void* pointer) noexcept { free(pointer); }

// The most bytes a frame of size content bytes takes, or 0 when that is
// more than the module can address.
extern "C" __attribute__((export_name("frame_bound"))) uint32_t frame_bound(uint32_t size) {
    const uint64_t bound =
        kMaxHeaderSize + uint64_t{size} + block_count(size, kDefaultBlockSize) * kBlockPrefixSize + kTrailerSize;
    return bound <= UINT32_MAX ? static_cast<uint32_t>(bound) : 0;
}

// Writes the frame into output, which holds frame_bound(size) bytes; returns
// its length.
extern "C" __attribute__((export_name("frame_compress"))) uint32_t frame_compress(
    const uint8_t* input, uint32_t size, uint8_t* output, int level) {
    uint8_t* out = output + encode_header(FrameHeader{kDefaultBlockSize, true, size}, output);
    Buffer compressed;
    for (uint32_t at = 0; at < size; at += kDefaultBlockSize) {
        const uint32_t length = size - at < kDefaultBlockSize ? size - at : kDefaultBlockSize;
        const EncodedBlock block = encode_block(input + at, length, level, compressed);
        store_le32(out, block_prefix(block.raw, block.stored_size));
        memcpy(out + kBlockPrefixSize, block.raw ? input + at : compressed.data(), block.stored_size);
        out += kBlockPrefixSize + block.stored_size;
    }
    encode_trailer(XXH64(input, size, 0), out);
    return static_cast<uint32_t>(out + kTrailerSize - output);
}

// ZELTRA: a lossless LZ77 block codec.
//
// One call turns a buffer into one self-describing block (a 10-byte header,
// then tokens packed into 32-bit little-endian words); any of the decoders
// turns the block back into the same bytes. The library keeps no state,
// never prints and allocates only through the callbacks given to
// compress_block.
#pragma once

#include <cstdint>

namespace zeltra {

// The header at the start of every block, as 10 packed bytes on the wire:
// the magic "KW" at offset 0, then uncompressed_size and checksum as
// unsigned 32-bit little-endian numbers at offsets 2 and 6. A checksum of 0
// means that the block carries none.
struct BlockHeader {
    std::uint8_t magic[2];
    std::uint32_t uncompressed_size;
    std::uint32_t checksum;
};

inline constexpr std::uint32_t kBlockHeaderSize = 10;

struct LibraryInfo {
    std::uint32_t revision_major;
    std::uint32_t revision_minor;
    std::uint32_t fast_decoder_size;   // machine code of decompress_fast, bytes
    std::uint32_t small_decoder_size;  // machine code of decompress_small, bytes
};

// Returns n writable bytes, or null when it cannot.
using AllocCallback = void* (*)(std::uint32_t n);
// Takes back a pointer from the AllocCallback; its result is not looked at.
using FreeCallback = bool (*)(void* pointer);
// Called every 96 steps with the input position coded so far and the bytes
// written so far; returning false stops the compression, which then fails.
using ProgressCallback = bool (*)(std::uint32_t coded, std::uint32_t written);

// Compresses size bytes of input into output, which must hold
// get_needed_buffer_size(size) bytes. window is how far back a match may
// reach (clamped to 1024 .. 268435454 and to size). no_checksum == 1 leaves
// the header's checksum at 0. progress may be null. Returns the block length,
// or 0 when the input cannot be made smaller, memory cannot be obtained or
// progress stopped the call.
std::uint32_t compress_block(const std::uint8_t* input, std::uint32_t size, std::uint8_t* output,
                             std::uint32_t window, AllocCallback alloc, FreeCallback free,
                             ProgressCallback progress, std::uint32_t no_checksum);

// Decode a block made by compress_block into output, which must hold the
// header's uncompressed_size bytes. They trust the block: neither reads nor
// writes are bounded. Both return the number of bytes written, or 0 for a
// wrong magic or a checksum mismatch; both give the same result and bytes.
std::uint32_t decompress_fast(const std::uint8_t* block, std::uint8_t* output);
std::uint32_t decompress_small(const std::uint8_t* block, std::uint8_t* output);

// Decodes a block of block_size bytes from any source into output, which
// holds capacity bytes. Returns what decompress_fast returns for every block
// that decodes within block_size bytes of input and within both capacity and
// uncompressed_size bytes of output; returns 0 for every other block, and
// never reads or writes outside the two buffers.
std::uint32_t decompress_bounded(const std::uint8_t* block, std::uint32_t block_size,
                                 std::uint8_t* output, std::uint32_t capacity);

// The header's uncompressed_size, or 0 for a null pointer or a wrong magic.
// Reads no more than the first 6 bytes.
std::uint32_t get_uncompressed_size(const std::uint8_t* block);

// The output capacity compress_block needs for n input bytes: n + 4.
std::uint32_t get_needed_buffer_size(std::uint32_t n);

// Fills info with the library's revision and decoder sizes; returns info.
LibraryInfo* get_library_info(LibraryInfo* info);

}  // namespace zeltra

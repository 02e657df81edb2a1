// The compress module's frames, the bytes the native library writes: blocks
// of the frame's block size, each compressed at the level or stored raw by
// the frame library's block codec, behind their prefixes, then the trailer
// with the XXH64 of the content. frame_compress writes a whole input with
// its content size in the header (zeltra_frame_compress, and the zeltra
// tool for a file); frame_step writes a frame in pieces, without the
// content size (the zeltra tool from a pipe), for the Compressor.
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

#define ZELTRA_WASM_EXPORT(name) extern "C" __attribute__((export_name(#name)))

// The block codec's buffer comes from new[]: here from malloc, without the
// C++ runtime. Memory that cannot be had ends the call with a trap, which
// the caller reports.
void* operator new[](size_t size) {
    void* const pointer = malloc(size);
    if (pointer == nullptr) __builtin_trap();
    return pointer;
}

void operator delete[](void* pointer) noexcept { free(pointer); }

namespace {

// Writes the block of size content bytes behind its prefix at out and adds
// the content to the frame's hash; returns the end of what it wrote.
uint8_t* write_block(XXH64_state_t* hash, const uint8_t* input, uint32_t size, int level, uint8_t* out,
                     Buffer& compressed, DictionaryView dictionary = {}) {
    const EncodedBlock block = encode_block(input, size, level, compressed, dictionary);
    store_le32(out, block_prefix(block.raw, block.stored_size));
    memcpy(out + kBlockPrefixSize, block.raw ? input : compressed.data(), block.stored_size);
    XXH64_update(hash, input, size);
    return out + kBlockPrefixSize + block.stored_size;
}

// The header of a frame whose blocks use the dict_size bytes at dict (none
// when 0).
FrameHeader header_with(uint32_t block_size, bool has_content_size, uint64_t content_size, const uint8_t* dict,
                        uint32_t dict_size) {
    FrameHeader header{block_size, has_content_size, content_size};
    if (dict_size != 0) {
        header.has_dictionary = true;
        header.dictionary_id = static_cast<uint32_t>(XXH64(dict, dict_size, 0));
    }
    return header;
}

}  // namespace

// The most bytes a frame of size content bytes in blocks of block_size
// takes, or 0 when that is more than the module can address.
ZELTRA_WASM_EXPORT(frame_bound) uint32_t frame_bound(uint32_t size, uint32_t block_size) {
    const uint64_t bound =
        kMaxHeaderSize + uint64_t{size} + block_count(size, block_size) * kBlockPrefixSize + kTrailerSize;
    return bound <= UINT32_MAX ? static_cast<uint32_t>(bound) : 0;
}

// Writes the frame of the whole input into output, which holds
// frame_bound(size, block_size) bytes; returns its length. With the
// dict_size bytes at dict as the dictionary of every block, named in the
// header, unless dict_size is 0.
ZELTRA_WASM_EXPORT(frame_compress) uint32_t frame_compress(const uint8_t* input, uint32_t size, uint8_t* output,
                                                           int level, uint32_t block_size, const uint8_t* dict,
                                                           uint32_t dict_size) {
    XXH64_state_t hash;
    XXH64_reset(&hash, 0);
    const DictionaryView dictionary{dict, dict_size};
    uint8_t* out = output + encode_header(header_with(block_size, true, size, dict, dict_size), output);
    Buffer compressed;
    for (uint32_t at = 0; at < size; at += block_size) {
        const uint32_t length = size - at < block_size ? size - at : block_size;
        out = write_block(&hash, input + at, length, level, out, compressed, dictionary);
    }
    encode_trailer(XXH64_digest(&hash), out);
    return static_cast<uint32_t>(out + kTrailerSize - output);
}

// The state a frame written in pieces keeps between its steps.
ZELTRA_WASM_EXPORT(hash_size) uint32_t hash_size() { return sizeof(XXH64_state_t); }

enum StepFlags : uint32_t { kStartFrame = 1, kEndFrame = 2 };

// One step of a frame written in pieces: its header first when flags has
// kStartFrame (which starts the hash), then the block of the size bytes at
// input unless size is 0, then the trailer when flags has kEndFrame, all
// with the frame's dictionary of dict_size bytes at dict (none when 0).
// Writes into output, which holds frame_bound(size, block_size) bytes;
// returns the bytes written.
ZELTRA_WASM_EXPORT(frame_step) uint32_t frame_step(XXH64_state_t* hash, const uint8_t* input, uint32_t size,
                                                   uint8_t* output, int level, uint32_t block_size,
                                                   uint32_t flags, const uint8_t* dict, uint32_t dict_size) {
    uint8_t* out = output;
    if (flags & kStartFrame) {
        XXH64_reset(hash, 0);
        out += encode_header(header_with(block_size, false, 0, dict, dict_size), out);
    }
    if (size != 0) {
        Buffer compressed;
        out = write_block(hash, input, size, level, out, compressed, DictionaryView{dict, dict_size});
    }
    if (flags & kEndFrame) {
        encode_trailer(XXH64_digest(hash), out);
        out += kTrailerSize;
    }
    return static_cast<uint32_t>(out - output);
}

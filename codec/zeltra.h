/* ZELTRA: a lossless LZ77 block codec.
 *
 * One call turns a buffer into one self-describing block (a 10-byte header,
 * then tokens packed into 32-bit little-endian words); any of the decoders
 * turns the block back into the same bytes. The library keeps no state,
 * never prints and allocates only through the callbacks given to
 * zeltra_compress_block (zeltra_compress_level uses malloc and free).
 *
 * This header is C99 and C++. In C++ it also declares the same interface in
 * namespace zeltra (zeltra::compress_block, zeltra::BlockHeader, ...) as
 * inline forwards to the C functions.
 *
 * Sizes are unsigned 32-bit byte counts. Every function returns 0 when it
 * fails; none of them keeps a pointer beyond the call.
 */
#ifndef ZELTRA_H
#define ZELTRA_H

#include <stdint.h>
#ifdef __cplusplus
#include <cstdint>
#else
#include <stdbool.h>
#endif

#define ZELTRA_VERSION_MAJOR 5
#define ZELTRA_VERSION_MINOR 27
#define ZELTRA_VERSION_PATCH 0

#define ZELTRA_STRINGIFY_(x) #x
#define ZELTRA_STRINGIFY(x) ZELTRA_STRINGIFY_(x)
#define ZELTRA_VERSION_STRING                                               \
    ZELTRA_STRINGIFY(ZELTRA_VERSION_MAJOR) "." ZELTRA_STRINGIFY(           \
        ZELTRA_VERSION_MINOR) "." ZELTRA_STRINGIFY(ZELTRA_VERSION_PATCH)

/* The levels zeltra_compress_level takes. */
#define ZELTRA_MIN_LEVEL 1
#define ZELTRA_MAX_LEVEL 12

/* The length of a block's header; the stream of words follows it. */
#define ZELTRA_BLOCK_HEADER_SIZE 10

/* zeltra_train_dictionary: the fewest samples it learns from, the smallest
 * capacity it fills, and the size the tools ask for when told none. */
#define ZELTRA_MIN_TRAINING_SAMPLES 2
#define ZELTRA_MIN_DICTIONARY_CAPACITY 256
#define ZELTRA_DEFAULT_DICTIONARY_CAPACITY 65536

/* The library's functions are the only symbols a shared build exports. */
#if defined(__GNUC__)
#define ZELTRA_API __attribute__((visibility("default")))
#else
#define ZELTRA_API
#endif

/* The header at the start of every block, as 10 packed bytes on the wire:
 * the magic "KW" at offset 0, then uncompressed_size and checksum as
 * unsigned 32-bit little-endian numbers at offsets 2 and 6. A checksum of 0
 * means that the block carries none. */
typedef struct zeltra_block_header {
    uint8_t magic[2];
    uint32_t uncompressed_size;
    uint32_t checksum;
} zeltra_block_header;

typedef struct zeltra_library_info {
    uint32_t revision_major;     /* revision of the compression algorithm */
    uint32_t revision_minor;
    uint32_t fast_decoder_size;  /* machine code of zeltra_decompress_fast, bytes */
    uint32_t small_decoder_size; /* machine code of zeltra_decompress_small, bytes */
} zeltra_library_info;

/* Returns n writable bytes, aligned as malloc's are, or null when it cannot. */
typedef void* (*zeltra_alloc_callback)(uint32_t n);
/* Takes back a pointer from the alloc callback; its result is not looked at. */
typedef bool (*zeltra_free_callback)(void* pointer);
/* Called every 96 steps with the input position coded so far and the bytes
 * written so far; returning false stops the compression, which then fails. */
typedef bool (*zeltra_progress_callback)(uint32_t coded, uint32_t written);

#ifdef __cplusplus
extern "C" {
#endif

/* Compresses the size bytes at input into output, which must hold
 * zeltra_get_needed_buffer_size(size) bytes; the block never grows beyond
 * them. window is how far back a match may reach: clamped to
 * 1024 .. 268435454, then to at most size, giving W. The working tables,
 * at most 262144 + 17 * (W + 1) bytes in three pieces, come from alloc and
 * all go back to release before the call returns. progress may be null.
 * no_checksum == 1 leaves the header's checksum at 0. Returns the block
 * length (10 + 4k bytes), or 0 for an empty input, a null alloc or release,
 * an input that cannot be made smaller, memory that cannot be obtained, or
 * a stop by progress. The same input and window always give the same
 * block. */
ZELTRA_API uint32_t zeltra_compress_block(const uint8_t* input, uint32_t size, uint8_t* output,
                                          uint32_t window, zeltra_alloc_callback alloc,
                                          zeltra_free_callback release,
                                          zeltra_progress_callback progress,
                                          uint32_t no_checksum);

/* Compresses with a checksum, no progress and memory from malloc and free.
 * Levels 1 to 9 are zeltra_compress_block with a window of 2^(11 + level)
 * bytes (4 KiB to 1 MiB). Levels 10 to 12 make smaller blocks of the same
 * format from an optimal parse, more slowly (12 is the smallest). With
 * W = min(size, 1 MiB) at level 10 and min(size, 4 MiB) above, they obtain
 * two blocks: at most 262144 + 17 W bytes (and 786432 + 24 W more at level
 * 12), and at most 15, 15 and 28 MiB for levels 10, 11 and 12. output must
 * hold zeltra_get_needed_buffer_size(size) bytes. Returns the block length,
 * or 0 for a level outside ZELTRA_MIN_LEVEL .. ZELTRA_MAX_LEVEL, an input
 * that cannot be made smaller, or memory that cannot be obtained. */
ZELTRA_API uint32_t zeltra_compress_level(const uint8_t* input, uint32_t size, uint8_t* output,
                                          int level);

/* Dictionaries. A dictionary is bytes that the compressor and the decoder
 * both hold: a block made with one may copy from it as if it stood just
 * before the block's output, so that a small input finds the matches it
 * has in common with its dictionary. The block's format is the same; only
 * the decoder must be given the same dictionary (the frame format, in
 * zeltra_frame.h, records which one). A null dict or a dict_size of 0 is no
 * dictionary: the functions below then make and read exactly the blocks of
 * the functions without one.
 *
 * zeltra_compress_block_dict is zeltra_compress_block with the dictionary's
 * positions indexed as earlier input (no token codes them). Only its last
 * D = min(dict_size, window clamped to 1024 .. 268435454) bytes can be
 * reached; W is then the window clamped to at most D + size. Its memory is
 * that of zeltra_compress_block for that W, at most 262144 + 17 * (W + 1)
 * bytes in three pieces, and one more of D + size bytes (the dictionary's
 * bytes and the input in one run), four alloc calls in all. */
ZELTRA_API uint32_t zeltra_compress_block_dict(const uint8_t* input, uint32_t size,
                                               uint8_t* output, uint32_t window,
                                               zeltra_alloc_callback alloc,
                                               zeltra_free_callback release,
                                               zeltra_progress_callback progress,
                                               uint32_t no_checksum, const uint8_t* dict,
                                               uint32_t dict_size);

/* zeltra_compress_level with a dictionary. Levels 1 to 9 are
 * zeltra_compress_block_dict with the level's window; levels 10 to 12 reach
 * the last 1 MiB (level 10) or 4 MiB of the dictionary, W counting its
 * bytes beside the input's, and take D + size bytes more for them. Every
 * block of levels 10 to 12 is checked by zeltra_decompress_bounded_dict
 * before it is returned. */
ZELTRA_API uint32_t zeltra_compress_level_dict(const uint8_t* input, uint32_t size,
                                               uint8_t* output, int level, const uint8_t* dict,
                                               uint32_t dict_size);

/* Decode a block made by zeltra_compress_block into output, which must hold
 * the header's uncompressed_size bytes. They trust the block: neither reads
 * nor writes are bounded, so use them only on blocks you made yourself.
 * Both return the number of bytes written, or 0 for a wrong magic or a
 * checksum mismatch; both give the same result and bytes.
 *
 * A block made with a dictionary decodes with these when the dictionary's
 * bytes stand in memory just before output (output = buffer + dict_size,
 * with the dictionary copied to buffer): its copies read them there. */
ZELTRA_API uint32_t zeltra_decompress_fast(const uint8_t* block, uint8_t* output);
ZELTRA_API uint32_t zeltra_decompress_small(const uint8_t* block, uint8_t* output);

/* Decodes a block of block_size bytes from any source into output, which
 * holds capacity bytes. Returns what zeltra_decompress_fast returns for
 * every block that decodes within block_size bytes of input and within both
 * capacity and uncompressed_size bytes of output, and, when it carries a
 * checksum, to exactly uncompressed_size bytes; returns 0 for every other
 * block (a null block or output included, and every copy from offset 0 or
 * from before the first byte), and never reads or writes outside the two
 * buffers. Its result and the bytes it returns never depend on what output
 * held before the call. */
ZELTRA_API uint32_t zeltra_decompress_bounded(const uint8_t* block, uint32_t block_size,
                                              uint8_t* output, uint32_t capacity);

/* zeltra_decompress_bounded for a block made with the dict_size bytes of
 * dict (null or 0: none): a copy may reach back from output into the
 * dictionary's bytes, read where they are, and run on into output. Every
 * reach is checked against the dictionary: a copy from before its first
 * byte fails the block, and nothing outside block, dict and output is ever
 * read. dict and output must not overlap. */
ZELTRA_API uint32_t zeltra_decompress_bounded_dict(const uint8_t* block, uint32_t block_size,
                                                   uint8_t* output, uint32_t capacity,
                                                   const uint8_t* dict, uint32_t dict_size);

/* The number of bytes that zeltra_decompress_bounded, given room for
 * uncompressed_size bytes, would write for a block of block_size bytes,
 * found by following its tokens without writing anything; 0xFFFFFFFF for a
 * block that it refuses whatever its checksum (which needs the bytes and is
 * not checked here). Lets a caller obtain output memory only once a block
 * has shown that it produces the size it claims. Reads only the block_size
 * bytes of block. */
ZELTRA_API uint32_t zeltra_decoded_size(const uint8_t* block, uint32_t block_size);

/* zeltra_decoded_size for a block decoded with a dictionary of dict_size
 * bytes, which copies may reach; the dictionary's bytes are not needed. */
ZELTRA_API uint32_t zeltra_decoded_size_dict(const uint8_t* block, uint32_t block_size,
                                             uint32_t dict_size);

/* For decoding in place: the smallest M such that zeltra_decompress_fast,
 * given a block of block_size bytes copied to the last block_size bytes of
 * a buffer of uncompressed_size + M bytes, decodes it into the start of the
 * same buffer, every store it makes landing only on block bytes it has
 * already read. M is at least block_size - uncompressed_size when that is
 * positive. Returns 0xFFFFFFFF for a block that zeltra_decompress_bounded
 * refuses, whatever its checksum (which the decode in place then checks).
 * Reads only the block_size bytes of block and writes nothing. */
ZELTRA_API uint32_t zeltra_decompress_inplace_margin(const uint8_t* block, uint32_t block_size);

/* The header's uncompressed_size, or 0 for a null pointer or a wrong magic.
 * Reads no more than the first 6 bytes of block and checks nothing else. */
ZELTRA_API uint32_t zeltra_get_uncompressed_size(const uint8_t* block);

/* The output capacity zeltra_compress_block needs for n input bytes: n + 4
 * (modulo 2^32). */
ZELTRA_API uint32_t zeltra_get_needed_buffer_size(uint32_t n);

/* Fills *info with the algorithm's revision and the decoders' code sizes,
 * fixed constants of the library; returns info, which must not be null. */
ZELTRA_API zeltra_library_info* zeltra_get_library_info(zeltra_library_info* info);

/* Trains a dictionary for small inputs like the count samples, which lie
 * one after another at samples, sample_sizes[i] bytes each: it chooses the
 * stretches of them that the most samples share, valued by the bits their
 * matches would save, and writes them to dictionary, at most capacity
 * bytes, the most valuable last (nearest to the data, where a match costs
 * least). The same samples and capacity always give the same dictionary.
 * Returns its size, or 0 for fewer than ZELTRA_MIN_TRAINING_SAMPLES
 * samples, a capacity below ZELTRA_MIN_DICTIONARY_CAPACITY, samples of 2 GiB
 * or more in all, samples that share nothing, or memory that cannot be
 * obtained (from malloc and free: at most 57 bytes per sample byte, 22 per
 * byte of capacity and 1.5 MiB). */
ZELTRA_API uint32_t zeltra_train_dictionary(uint8_t* dictionary, uint32_t capacity,
                                            const uint8_t* samples,
                                            const uint32_t* sample_sizes, uint32_t count);

/* The library's version, ZELTRA_VERSION_STRING of the build: "5.27.0". */
ZELTRA_API const char* zeltra_version_string(void);

#ifdef __cplusplus
}  // extern "C"

namespace zeltra {

using BlockHeader = zeltra_block_header;
using LibraryInfo = zeltra_library_info;
using AllocCallback = zeltra_alloc_callback;
using FreeCallback = zeltra_free_callback;
using ProgressCallback = zeltra_progress_callback;

inline constexpr std::uint32_t kBlockHeaderSize = ZELTRA_BLOCK_HEADER_SIZE;

inline std::uint32_t compress_block(const std::uint8_t* input, std::uint32_t size,
                                    std::uint8_t* output, std::uint32_t window,
                                    AllocCallback alloc, FreeCallback release,
                                    ProgressCallback progress, std::uint32_t no_checksum) {
    return zeltra_compress_block(input, size, output, window, alloc, release, progress,
                                 no_checksum);
}

inline std::uint32_t compress_level(const std::uint8_t* input, std::uint32_t size,
                                    std::uint8_t* output, int level) {
    return zeltra_compress_level(input, size, output, level);
}

inline std::uint32_t compress_block_dict(const std::uint8_t* input, std::uint32_t size,
                                         std::uint8_t* output, std::uint32_t window,
                                         AllocCallback alloc, FreeCallback release,
                                         ProgressCallback progress, std::uint32_t no_checksum,
                                         const std::uint8_t* dict, std::uint32_t dict_size) {
    return zeltra_compress_block_dict(input, size, output, window, alloc, release, progress,
                                      no_checksum, dict, dict_size);
}

inline std::uint32_t compress_level_dict(const std::uint8_t* input, std::uint32_t size,
                                         std::uint8_t* output, int level,
                                         const std::uint8_t* dict, std::uint32_t dict_size) {
    return zeltra_compress_level_dict(input, size, output, level, dict, dict_size);
}

inline std::uint32_t decompress_fast(const std::uint8_t* block, std::uint8_t* output) {
    return zeltra_decompress_fast(block, output);
}

inline std::uint32_t decompress_small(const std::uint8_t* block, std::uint8_t* output) {
    return zeltra_decompress_small(block, output);
}

inline std::uint32_t decompress_bounded(const std::uint8_t* block, std::uint32_t block_size,
                                        std::uint8_t* output, std::uint32_t capacity) {
    return zeltra_decompress_bounded(block, block_size, output, capacity);
}

inline std::uint32_t decompress_bounded_dict(const std::uint8_t* block,
                                             std::uint32_t block_size, std::uint8_t* output,
                                             std::uint32_t capacity, const std::uint8_t* dict,
                                             std::uint32_t dict_size) {
    return zeltra_decompress_bounded_dict(block, block_size, output, capacity, dict, dict_size);
}

inline std::uint32_t decoded_size(const std::uint8_t* block, std::uint32_t block_size) {
    return zeltra_decoded_size(block, block_size);
}

inline std::uint32_t decoded_size_dict(const std::uint8_t* block, std::uint32_t block_size,
                                       std::uint32_t dict_size) {
    return zeltra_decoded_size_dict(block, block_size, dict_size);
}

inline std::uint32_t decompress_inplace_margin(const std::uint8_t* block,
                                               std::uint32_t block_size) {
    return zeltra_decompress_inplace_margin(block, block_size);
}

inline std::uint32_t get_uncompressed_size(const std::uint8_t* block) {
    return zeltra_get_uncompressed_size(block);
}

inline std::uint32_t get_needed_buffer_size(std::uint32_t n) {
    return zeltra_get_needed_buffer_size(n);
}

inline LibraryInfo* get_library_info(LibraryInfo* info) { return zeltra_get_library_info(info); }

inline std::uint32_t train_dictionary(std::uint8_t* dictionary, std::uint32_t capacity,
                                      const std::uint8_t* samples,
                                      const std::uint32_t* sample_sizes, std::uint32_t count) {
    return zeltra_train_dictionary(dictionary, capacity, samples, sample_sizes, count);
}

inline const char* version_string() { return zeltra_version_string(); }

}  // namespace zeltra
#endif  // __cplusplus

#endif /* ZELTRA_H */

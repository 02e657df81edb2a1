/* ZELTRA frames: .zlt streams from any program.
 *
 * A .zlt stream is one frame or several back to back; a frame holds content
 * of any length as independent blocks of the codec in zeltra.h, with the
 * XXH64 of the whole content at its end (docs/frame-format.md). The encoder
 * and the decoder take their input and give their output in pieces of any
 * size, work on several threads, and keep a few blocks per thread in memory
 * whatever the stream's length. The encoder writes the same bytes as the
 * zeltra tool for the same content, level, block size and content size,
 * whatever the number of threads and however the input and output are cut.
 *
 * Functions that return size_t return an error code on failure:
 * zeltra_is_error tells one, zeltra_get_error_code its zeltra_error (stable
 * across versions), zeltra_error_string its reason in words. Nothing prints,
 * exits or throws. An encoder, decoder or context is for one thread at a
 * time; each is reusable, keeping its threads and buffers.
 *
 * This header is C99 and C++; C++ also sees the one-call functions and the
 * error functions in namespace zeltra, as inline forwards.
 */
#ifndef ZELTRA_FRAME_H
#define ZELTRA_FRAME_H

#include <stddef.h>
#include <stdint.h>

#if defined(__GNUC__)
#define ZELTRA_FRAME_API __attribute__((visibility("default")))
#else
#define ZELTRA_FRAME_API
#endif

/* What a call reads from: it takes bytes from src + pos up to src + size and
 * advances pos past those it took. */
typedef struct zeltra_in_buffer {
    const void* src;
    size_t size;
    size_t pos;
} zeltra_in_buffer;

/* What a call writes to: from dst + pos up to dst + size; pos is advanced
 * past what it wrote. */
typedef struct zeltra_out_buffer {
    void* dst;
    size_t size;
    size_t pos;
} zeltra_out_buffer;

/* CONTINUE: more content follows. FLUSH: end the frame so far, so that all
 * content given decodes from the bytes written; the next input starts a new
 * frame. END: in holds the last of the content; end the frame. */
typedef enum { ZELTRA_CONTINUE = 0, ZELTRA_END = 1, ZELTRA_FLUSH = 2 } zeltra_end_op;

/* What an error code is about, read with zeltra_get_error_code. The values
 * never change; new ones are added at the end. */
typedef enum zeltra_error {
    ZELTRA_ERROR_NONE = 0,
    /* Of the stream: */
    ZELTRA_ERROR_NOT_A_FRAME = 1,
    ZELTRA_ERROR_TRAILING_DATA = 2,
    ZELTRA_ERROR_UNSUPPORTED_VERSION = 3,
    ZELTRA_ERROR_UNKNOWN_FLAGS = 4,
    ZELTRA_ERROR_INVALID_BLOCK_SIZE = 5,
    ZELTRA_ERROR_BLOCK_SIZE_ABOVE_LIMIT = 6,
    ZELTRA_ERROR_DAMAGED_BLOCK = 7,
    ZELTRA_ERROR_CONTENT_SIZE_MISMATCH = 8,
    ZELTRA_ERROR_CHECKSUM_MISMATCH = 9,
    ZELTRA_ERROR_UNEXPECTED_END = 10,
    /* Of the caller or the machine: */
    ZELTRA_ERROR_INVALID_ARGUMENT = 11,
    ZELTRA_ERROR_OUTPUT_TOO_SMALL = 12,
    ZELTRA_ERROR_INPUT_AFTER_END = 13,
    ZELTRA_ERROR_OUT_OF_MEMORY = 14,
    ZELTRA_ERROR_SYSTEM_ERROR = 15,
    ZELTRA_ERROR_MEMORY_LIMIT = 16,
    /* A frame made with a dictionary, decoded without one or with another: */
    ZELTRA_ERROR_DICTIONARY_NEEDED = 17,
    ZELTRA_ERROR_DICTIONARY_MISMATCH = 18
} zeltra_error;

#define ZELTRA_CONTENT_SIZE_UNKNOWN ((uint64_t)-1)
#define ZELTRA_CONTENT_SIZE_ERROR ((uint64_t)-2)

/* A dictionary: bytes that the encoder and the decoder both hold, which
 * every block of a frame may copy from as if they stood just before the
 * block (zeltra.h). Small messages, which have little to match within
 * themselves, find much in a dictionary made from messages like them. A
 * frame made with a dictionary names it in its header by its id, and a
 * decoder refuses the frame before any output when it was not given the
 * same dictionary. Frames made without one are the same bytes as ever and
 * decode with or without a dictionary. */
typedef struct zeltra_dictionary zeltra_dictionary;

#ifdef __cplusplus
extern "C" {
#endif

/* A dictionary of a copy of the size bytes at bytes (size below 4 GiB);
 * NULL when memory runs out or size is too large. An empty dictionary is
 * none: frames made with it name no dictionary. */
ZELTRA_FRAME_API zeltra_dictionary* zeltra_dictionary_create(const void* bytes, size_t size);

/* The id that frame headers record: the low 32 bits of the XXH64 (seed 0)
 * of the dictionary's bytes; 0 for NULL. */
ZELTRA_FRAME_API uint32_t zeltra_dictionary_id(const zeltra_dictionary* dictionary);

/* Frees the dictionary, which no encoder, decoder or context may still use;
 * NULL is fine. */
ZELTRA_FRAME_API void zeltra_dictionary_free(zeltra_dictionary* dictionary);

#ifdef __cplusplus
}  // extern "C"
#endif

/* Options grow at their end only. size is the struct's size in the caller's
 * build, set by zeltra_frame_options_default: the library reads that many
 * bytes and takes the defaults for any field added after them, so that a
 * program built against an older header goes on working. */
typedef struct zeltra_frame_options {
    size_t size;           /* set by zeltra_frame_options_default */
    int level;             /* 1..12, default 6 */
    uint32_t block_size;   /* 64 KiB .. 256 MiB, default 1 MiB */
    unsigned threads;      /* 0: one per usable CPU (the default), 1: none besides the caller */
    uint64_t content_size; /* written into the first frame's header, and then enforced; default unknown */
    unsigned seek_table;   /* 1: ZELTRA_END also writes a seek table of the stream's blocks; default 0 */
    /* Blocks are compressed with it, and frame headers name it; NULL (the
     * default) for none. Not copied: it must outlive what uses it. */
    const zeltra_dictionary* dictionary;
    /* 1: a frame whose content size is given (content_size, a context's
     * message) and at most 65535 bytes takes the compact form: 26 bytes less
     * per frame, the same checks (the content's XXH64, checked before any of
     * it is written), read by this release's decoders and refused by older
     * ones. Not with seek_table. Default 0. */
    unsigned compact;
} zeltra_frame_options;

#ifdef __cplusplus
extern "C" {
#endif

/* Fills the size bytes at options with the defaults; use
 * zeltra_frame_options_default. */
ZELTRA_FRAME_API void zeltra_frame_options_init(zeltra_frame_options* options, size_t size);

/* Fills options with the defaults above, and its size. */
static inline void zeltra_frame_options_default(zeltra_frame_options* options) {
    zeltra_frame_options_init(options, sizeof *options);
}

typedef struct zeltra_encoder zeltra_encoder;

/* A new encoder; NULL for options out of range or when memory runs out. It
 * takes memory for blocks as their input arrives, starts its threads when a
 * block is ready while others are at work, and writes a frame's header with
 * its first input. */
ZELTRA_FRAME_API zeltra_encoder* zeltra_encoder_create(const zeltra_frame_options* options);

/* Takes what it can of in and writes what it can to out. With
 * ZELTRA_CONTINUE it returns a positive hint (the input bytes that would
 * complete the current block) or an error. With ZELTRA_FLUSH or ZELTRA_END
 * it takes all of in, then ends the frame (its last, short block, the end
 * mark and the checksum), and returns the bytes it may still have to write,
 * or 0 once the frame is out: call it again, with the same op, the rest of
 * in and room in out, until it returns 0. Either way, everything given so
 * far then decodes from what was written, with every reader of the format.
 * Input after that starts a new frame with the same level and block size
 * and no content size; a flush or end with nothing new since the last
 * frame's end writes nothing (END on an encoder that wrote nothing writes
 * an empty frame). A flush costs 22 bytes beside the short block (end mark
 * and checksum 12, the next frame's header 10).
 *
 * A content size given in the options (or to zeltra_encoder_reset) is the
 * size of the next frame and must be met exactly ("content size mismatch"
 * otherwise); a ZELTRA_FLUSH before it is met is refused with that error
 * and changes nothing. A call waits for its threads only when it can make
 * no progress without them. After an error every call returns it again,
 * until zeltra_encoder_reset. */
ZELTRA_FRAME_API size_t zeltra_encoder_compress(zeltra_encoder* e, zeltra_out_buffer* out, zeltra_in_buffer* in,
                                                zeltra_end_op op);

/* Drops the frame in progress, if any, and any error; the next input starts
 * a new frame with content_size in its header (ZELTRA_CONTENT_SIZE_UNKNOWN
 * for none). Threads and buffers are kept. Returns 0, or an error for a
 * null e or content_size ZELTRA_CONTENT_SIZE_ERROR. */
ZELTRA_FRAME_API size_t zeltra_encoder_reset(zeltra_encoder* e, uint64_t content_size);

/* Stops the threads and frees everything; NULL is fine. */
ZELTRA_FRAME_API void zeltra_encoder_free(zeltra_encoder* e);

typedef struct zeltra_decoder zeltra_decoder;

/* The memory a new decoder may take for blocks: 1 GiB, enough for every
 * frame that the zeltra tool writes (blocks of up to 256 MiB) on any number
 * of threads, and two or more such blocks at a time when they are stored
 * raw or compress well. */
#define ZELTRA_DEFAULT_MEMORY_LIMIT ((uint64_t)1 << 30)

/* A new decoder of a .zlt stream. threads: 0 for one per CPU that the
 * process may use (its affinity mask and cgroup CPU quota), 1 for none
 * besides the caller. Frames whose block size is above max_block_size are
 * refused before anything is taken for their blocks (0, or anything above
 * the format's 256 MiB, means 256 MiB; below 64 KiB, which no frame could
 * meet, gives NULL). Its memory limit starts at ZELTRA_DEFAULT_MEMORY_LIMIT.
 *
 * Memory follows what the input proves: a block's buffers grow with the
 * bytes that arrive, and its content is given memory only once the block
 * has shown that it makes the size it claims (by its length when that is
 * at least an eighth of the size, else by a walk over its tokens), so a
 * forged or cut stream costs a few times its own bytes at most. */
ZELTRA_FRAME_API zeltra_decoder* zeltra_decoder_create(unsigned threads, uint32_t max_block_size);

/* Sets the memory that the blocks in flight may take, in bytes; 0 for no
 * limit. A block is counted at the most it may take: 1.5 times its stored
 * length, plus the frame's block size when it is compressed. Blocks wait
 * while they would pass the limit, so fewer are decoded at once; a frame
 * whose blocks cannot fit one at a time fails with "memory limit exceeded"
 * (zeltra_error_string then tells the MiB needed), before its first block
 * when its block size alone is above the limit. Applies to the frames whose
 * header comes after the call. Returns 0, or an error for a null d. */
ZELTRA_FRAME_API size_t zeltra_decoder_set_memory_limit(zeltra_decoder* d, uint64_t bytes);

/* Takes any cut of a .zlt stream, frames back to back included, and writes
 * the content to out; skippable frames are passed over. Returns 0 when the
 * frames (and skippable frames) seen so far are complete,
 * every checksum and content size checked; a positive hint (the input bytes
 * it next wants) while it needs more input or room in out; or an error. No
 * byte of a block reaches out before the block has decoded and passed its
 * own checksum; the frame's XXH64 and content size are checked at its end.
 * in may be NULL to say that the input has ended: the call then finishes
 * what it holds, and a stream that was cut is an error ("unexpected end of
 * input"; "not a zeltra file" when nothing came). After an error every call
 * returns it again, until zeltra_decoder_reset. */
ZELTRA_FRAME_API size_t zeltra_decoder_decompress(zeltra_decoder* d, zeltra_out_buffer* out, zeltra_in_buffer* in);

/* Sets the dictionary for the frames whose header comes after the call:
 * NULL (the start) for none. A frame made with a dictionary fails at its
 * header with ZELTRA_ERROR_DICTIONARY_NEEDED without one and
 * ZELTRA_ERROR_DICTIONARY_MISMATCH with another. Not copied: it must
 * outlive its use. Returns 0, or an error for a null d. */
ZELTRA_FRAME_API size_t zeltra_decoder_set_dictionary(zeltra_decoder* d, const zeltra_dictionary* dictionary);

/* Drops the stream in progress and any error: the next input is read as a
 * new stream. Threads, buffers, the memory limit and the dictionary are
 * kept. Returns 0, or an error for a null d. */
ZELTRA_FRAME_API size_t zeltra_decoder_reset(zeltra_decoder* d);

/* Stops the threads and frees everything; NULL is fine. */
ZELTRA_FRAME_API void zeltra_decoder_free(zeltra_decoder* d);

/* Whether a size_t result is an error code. */
ZELTRA_FRAME_API int zeltra_is_error(size_t code);

/* What an error code is about; ZELTRA_ERROR_NONE for a result that is none. */
ZELTRA_FRAME_API zeltra_error zeltra_get_error_code(size_t code);

/* The reason for an error code, in the zeltra tool's words, such as "not a
 * zeltra file", "damaged block 3", "checksum mismatch", "unexpected end of
 * input"; "no error" for a result that is none. The text stays valid until
 * the calling thread asks again. */
ZELTRA_FRAME_API const char* zeltra_error_string(size_t code);

/* The largest frame that content_size bytes make in blocks of block_size
 * (0: the default 1 MiB), or an error when that does not fit a size_t or the
 * block size is out of range. */
ZELTRA_FRAME_API size_t zeltra_frame_bound(uint64_t content_size, uint32_t block_size);

/* Compresses size bytes into one frame with the content size and the default
 * block size, on all usable CPUs; the same bytes as the zeltra tool writes for a
 * file. Returns the frame's length or an error ("output buffer too small"
 * when capacity is below what it needs; zeltra_frame_bound is always
 * enough). */
ZELTRA_FRAME_API size_t zeltra_frame_compress(void* dst, size_t capacity, const void* src, size_t size, int level);

/* Decodes every frame of the size bytes at src, on all usable CPUs, within
 * the default memory limit. Returns the content's length or an error. */
ZELTRA_FRAME_API size_t zeltra_frame_decompress(void* dst, size_t capacity, const void* src, size_t size);

/* The content size in the header of the first frame at src, after any
 * skippable frames: ZELTRA_CONTENT_SIZE_UNKNOWN when the header has none,
 * ZELTRA_CONTENT_SIZE_ERROR when the bytes do not reach a whole, valid frame
 * header. */
ZELTRA_FRAME_API uint64_t zeltra_frame_content_size(const void* src, size_t size);

/* The fields of a frame's header. */
typedef struct zeltra_frame_header_info {
    unsigned version;
    unsigned flags;
    uint32_t block_size;
    uint64_t content_size; /* ZELTRA_CONTENT_SIZE_UNKNOWN when the header has none */
    size_t header_size;    /* 10, and 8 more with the content size, 4 more with a dictionary */
} zeltra_frame_header_info;

/* The id of the dictionary that the first frame at src (after any skippable
 * frames) was made with, as zeltra_dictionary_id gives it, in *id: returns
 * 1 when the frame names one, 0 when it names none, or the error of
 * zeltra_frame_header. */
ZELTRA_FRAME_API size_t zeltra_frame_dictionary_id(const void* src, size_t size, uint32_t* id);

/* Reads the header of the first frame at src into info, passing over the
 * skippable frames before it (so their bytes must be in src). Returns the
 * bytes from src to the header's end (the header's size when src starts
 * with it), or an error: that of the decoder for a header it refuses,
 * "unexpected end of input" when size ends before the header does. */
ZELTRA_FRAME_API size_t zeltra_frame_header(const void* src, size_t size, zeltra_frame_header_info* info);

/* Writes a skippable frame holding the size bytes at data, which every
 * reader passes over: variant (0 to 15) picks its magic, for the writer's
 * own use. Returns its length, size + 8, or an error ("invalid argument"
 * for a variant above 15 or a size above 4 GiB - 1, "output buffer too
 * small"). */
ZELTRA_FRAME_API size_t zeltra_write_skippable_frame(void* dst, size_t capacity, unsigned variant, const void* data,
                                                     size_t size);

/* What a whole .zlt stream holds, found from its headers and block prefixes
 * (and each compressed block's own header) without decoding. */
typedef struct zeltra_stream_info {
    uint64_t content_size; /* of all frames, with or without a content size in their header */
    uint64_t frames; /* skippable frames not counted */
    uint64_t blocks;
} zeltra_stream_info;

/* Walks the size bytes at src, which must be a whole stream of frames, into
 * info. Returns 0 or the decoder's error for the first fault its fields
 * show (checksums and block contents are not checked: that needs decoding). */
ZELTRA_FRAME_API size_t zeltra_stream_scan(const void* src, size_t size, zeltra_stream_info* info);

/* Reads size bytes at offset of a source into dst, as pread does; returns
 * the bytes read, fewer only on an error or at the source's end. */
typedef size_t (*zeltra_read_callback)(void* opaque, void* dst, size_t size, uint64_t offset);

/* Where the blocks of a whole .zlt stream lie, for reading any range of its
 * content by decoding only the blocks that cover it. */
typedef struct zeltra_index zeltra_index;

/* A new index, empty; NULL when memory runs out. */
ZELTRA_FRAME_API zeltra_index* zeltra_index_create(void);

/* Indexes the source_size bytes that read gives, which must be a whole
 * stream, compact frames included: from its seek table when it ends with
 * one that is sound (its checksum, its header, entries that add up to its
 * offset; two reads, the frames' headers read later only where a read
 * needs them), else by walking its headers and block prefixes, reading
 * each compressed block's header and skipping its payload. The callback is
 * kept for
 * zeltra_index_read. Memory follows the source's size, whatever a table
 * claims. Returns 0, or the decoder's error for a stream the walk refuses. */
ZELTRA_FRAME_API size_t zeltra_index_load(zeltra_index* x, zeltra_read_callback read, void* opaque,
                                          uint64_t source_size);

/* As zeltra_index_load, for a file descriptor read with pread up to the
 * size fstat gives; the descriptor must stay open while the index is used. */
ZELTRA_FRAME_API size_t zeltra_index_load_fd(zeltra_index* x, int fd);

/* The threads that zeltra_index_read decodes on when a range covers several
 * blocks: 0 for one per usable CPU (the default), 1 for none besides the
 * caller. They start with the first such read and stay until the index is
 * freed or this is called again. The read callback is only ever called from
 * the thread that calls zeltra_index_load or zeltra_index_read. Returns 0,
 * or an error for a null x. */
ZELTRA_FRAME_API size_t zeltra_index_set_threads(zeltra_index* x, unsigned threads);

/* Sets the dictionary that zeltra_index_read decodes the blocks of frames
 * made with one with: NULL (the start) for none. A read that covers a
 * block of such a frame fails with ZELTRA_ERROR_DICTIONARY_NEEDED without
 * one and ZELTRA_ERROR_DICTIONARY_MISMATCH with another, as the decoder
 * does at the frame's header, before it writes anything. One case aside:
 * without a dictionary, a frame listed by a seek table is not known to
 * need one until a block of it fails to decode (its header is read only
 * then, or for a read with a dictionary set); that read fails with
 * ZELTRA_ERROR_DICTIONARY_NEEDED and dst's bytes are undefined. A block
 * that decodes without the dictionary is its content: the decoder refuses
 * any reference before a block's start. Not copied: it must outlive its
 * use. Returns 0, or an error for a null x. */
ZELTRA_FRAME_API size_t zeltra_index_set_dictionary(zeltra_index* x, const zeltra_dictionary* dictionary);

/* Writes the content bytes [offset, offset + size) to dst, decoding only the
 * blocks that cover them, on the index's threads when there are several,
 * each checked by its own checksum (the frame's XXH64 needs the whole
 * content); a compact frame's content is checked by the frame's checksum
 * before any of it is written.
 * Returns the bytes written, fewer than size when the content ends first (0
 * at or past its end), or an error. A block that is not where the table
 * says, or not as it says, makes the index walk the stream and read again.
 * The block that the range ends inside of is kept (one block's content), so
 * that reads one after another decode each block once; the blocks in
 * flight hold their stored bytes, two per thread. */
ZELTRA_FRAME_API size_t zeltra_index_read(zeltra_index* x, void* dst, size_t size, uint64_t offset);

typedef struct zeltra_index_info {
    uint64_t content_size;
    uint64_t blocks;
    uint64_t table_size;    /* of the seek table the index comes from; 0 when it comes from a walk */
    uint64_t blocks_decoded; /* by zeltra_index_read since the load */
} zeltra_index_info;

/* What the index holds; an error for a null x or info. */
ZELTRA_FRAME_API size_t zeltra_index_get_info(const zeltra_index* x, zeltra_index_info* info);

/* Frees the index; NULL is fine. */
ZELTRA_FRAME_API void zeltra_index_free(zeltra_index* x);

/* A context for one-call compression and decompression that keeps its
 * threads and buffers from call to call, so that a small message costs
 * about what its blocks do. */
typedef struct zeltra_context zeltra_context;

/* A new context with the level, block size, threads and dictionary of
 * options (its content size is not used); NULL for options out of range or
 * when memory runs out. Its decompression takes the same dictionary. */
ZELTRA_FRAME_API zeltra_context* zeltra_context_create(const zeltra_frame_options* options);

/* As zeltra_frame_compress, with the context's options. */
ZELTRA_FRAME_API size_t zeltra_context_compress(zeltra_context* c, void* dst, size_t capacity, const void* src,
                                                size_t size);

/* As zeltra_frame_decompress, on the context's threads and within its
 * memory limit. */
ZELTRA_FRAME_API size_t zeltra_context_decompress(zeltra_context* c, void* dst, size_t capacity, const void* src,
                                                  size_t size);

/* As zeltra_decoder_set_memory_limit, for zeltra_context_decompress. */
ZELTRA_FRAME_API size_t zeltra_context_set_memory_limit(zeltra_context* c, uint64_t bytes);

/* Stops the threads and frees everything; NULL is fine. */
ZELTRA_FRAME_API void zeltra_context_free(zeltra_context* c);

#ifdef __cplusplus
}  // extern "C"

namespace zeltra {

inline bool is_error(size_t code) { return zeltra_is_error(code) != 0; }
inline zeltra_error get_error_code(size_t code) { return zeltra_get_error_code(code); }
inline const char* error_string(size_t code) { return zeltra_error_string(code); }
inline size_t frame_bound(uint64_t content_size, uint32_t block_size) {
    return zeltra_frame_bound(content_size, block_size);
}
inline size_t frame_compress(void* dst, size_t capacity, const void* src, size_t size, int level) {
    return zeltra_frame_compress(dst, capacity, src, size, level);
}
inline size_t frame_decompress(void* dst, size_t capacity, const void* src, size_t size) {
    return zeltra_frame_decompress(dst, capacity, src, size);
}
inline uint64_t frame_content_size(const void* src, size_t size) { return zeltra_frame_content_size(src, size); }

}  // namespace zeltra
#endif  // __cplusplus

#endif  // ZELTRA_FRAME_H

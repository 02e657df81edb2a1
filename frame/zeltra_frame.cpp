// The C interface of zeltra_frame.h over the frame encoder and decoder.
#include "frame/zeltra_frame.h"

#include <stddef.h>
#include <stdio.h>
#include <string.h>

#include <memory>
#include <new>

#include <sys/stat.h>
#include <unistd.h>

#include "frame/block_index.h"
#include "frame/error_code.h"
#include "frame/frame_decoder.h"
#include "frame/frame_encoder.h"
#include "frame/levels.h"
#include "frame/stream_scan.h"

using zeltra::frame::Fault;
using zeltra::frame::StreamStatus;

// Wraps the C++ frame classes in opaque C handles and turns their faults and exceptions into
// size_t codes. Calls check their pointers, pass the work to the wrapped object, and report
// through result, decoder_result or index_result. The one-call functions run the streaming calls
// in the loops of compress_all and decompress_all, on a handle made for the call or on one that a
// context keeps. Dictionaries are lent by pointer to encoders, decoders, indexes and contexts, so
// they must be freed after their users.
struct zeltra_encoder {
    explicit zeltra_encoder(const zeltra::frame::EncoderSettings& settings) : encoder(settings) {}
    zeltra::frame::FrameEncoder encoder;
};

struct zeltra_dictionary {
    zeltra_dictionary(const uint8_t* bytes, size_t size) : dictionary(bytes, size) {}
    zeltra::frame::Dictionary dictionary;
};

struct zeltra_decoder {
    zeltra_decoder(unsigned threads, uint32_t max_block_size) : decoder(threads, max_block_size) {}
    zeltra::frame::FrameDecoder decoder;
};

namespace {

// The hint, or the error code: a damaged block's with its number, a memory
// limit's with the MiB needed.
size_t result(const StreamStatus& status, uint64_t number = 0) {
    // The hint counts only without a fault; with one it is dropped, and number goes into the code
    // beside the fault. Zero means that there is no number to tell, which zeltra_error_string
    // relies on.
    if (status.fault == Fault::none) return status.hint;
    return zeltra::frame::error_code(status.fault, number);
}

// The public enum is the fault's number, so that a code's low bits are
// both; the two lists must stay in step.
static_assert(ZELTRA_ERROR_NOT_A_FRAME == static_cast<int>(Fault::not_a_frame));
static_assert(ZELTRA_ERROR_DAMAGED_BLOCK == static_cast<int>(Fault::damaged_block));
static_assert(ZELTRA_ERROR_UNEXPECTED_END == static_cast<int>(Fault::unexpected_end));
static_assert(ZELTRA_ERROR_INVALID_ARGUMENT == static_cast<int>(Fault::invalid_argument));
static_assert(ZELTRA_ERROR_MEMORY_LIMIT == static_cast<int>(Fault::memory_limit));
static_assert(ZELTRA_ERROR_DICTIONARY_MISMATCH == static_cast<int>(Fault::dictionary_mismatch));
// With the last public value at 18 this wants kFaultCount to be 19, counting from none at 0. A
// fault added to one list alone therefore stops the build here, and one inserted in the middle
// shifts the anchors above.
static_assert(ZELTRA_ERROR_DICTIONARY_MISMATCH + 1 == zeltra::frame::kFaultCount);

// The fields of the first release's options, which every caller sets.
constexpr size_t kFirstOptionsSize = offsetof(zeltra_frame_options, content_size) + sizeof(uint64_t);

// The caller's options, with the defaults for the fields its build does not
// have; false when they cannot be read.
bool read_options(const zeltra_frame_options* given, zeltra_frame_options* options) {
    // size is read before any other field, since it tells how many bytes of the struct the caller
    // really has. Where size_t has 8 bytes the least is 32: content_size at offset 24 and its 8
    // bytes.
    if (given == nullptr || given->size < kFirstOptionsSize) return false;
    zeltra_frame_options_default(options);
    // Copies over the defaults, so fields past the caller's size keep them. A caller whose struct
    // ends after seek_table passes 40 on a 64-bit build, and dictionary and compact stay null and
    // 0. A larger struct than ours is cut to the fields known here.
    memcpy(options, given, given->size < sizeof *options ? given->size : sizeof *options);
    options->size = sizeof *options;
    // The error value of zeltra_frame_content_size is refused here, so a caller that passes that
    // function's result straight on does not start a frame of an absurd size. The unknown value is
    // let through.
    return options->content_size != ZELTRA_CONTENT_SIZE_ERROR;
}

std::optional<uint64_t> known_size(uint64_t content_size) {
    // Only the unknown value becomes empty. A size of 0 stays a known size, that of an empty
    // frame, and is enforced like any other.
    if (content_size == ZELTRA_CONTENT_SIZE_UNKNOWN) return std::nullopt;
    return content_size;
}

zeltra::frame::EncoderSettings settings_of(const zeltra_frame_options& options) {
    const std::optional<uint64_t> known = known_size(options.content_size);
    // The values are matched by position, so their order must follow the members of
    // EncoderSettings. Whether the size is known travels apart from the size: unknown gives false
    // and 0, an empty content true and 0. The dictionary goes in as a borrowed pointer.
    return {options.level,
            options.block_size,
            options.threads,
            known.has_value(),
            known.value_or(0),
            options.seek_table != 0,
            options.dictionary != nullptr ? &options.dictionary->dictionary : nullptr,
            options.compact != 0};
}

size_t decoder_result(zeltra_decoder* d, const StreamStatus& status) {
    const zeltra::frame::FaultDetail& fault = d->decoder.fault();
    // The status has no room for the detail, so it is taken from the decoder: the block's number
    // for a damaged block, the fault's value for a memory limit. This must run after the
    // decompress call whose status it is given.
    if (fault.fault == Fault::damaged_block) return result(status, fault.block.number);
    if (fault.fault == Fault::memory_limit) return result(status, fault.value);
    return result(status);
}

// The loops of the one-call functions over an encoder or decoder: the whole
// of src in, the whole result out, "output buffer too small" when dst is
// full before the end.
size_t compress_all(zeltra_encoder* e, void* dst, size_t capacity, const void* src, size_t size) {
    zeltra_out_buffer out = {dst, capacity, 0};
    zeltra_in_buffer in = {src, size, 0};
    size_t left;
    // END is repeated with the same buffers until nothing is left to write; pos in each carries
    // the progress over. The loop ends on 0 or on an error, and the error then replaces the
    // length.
    do {
        const size_t written = out.pos;
        left = zeltra_encoder_compress(e, &out, &in, ZELTRA_END);
        // Too small is declared only after a call that began with dst full and still has bytes to
        // write. With a capacity of 100, a call that goes from 0 to 100 and has 12 left is
        // followed by another; that one starts and ends at 100, and fails. A capacity of 0 fails
        // on the first pass.
        if (left != 0 && !zeltra_is_error(left) && out.pos == written && out.pos == out.size) {
            left = zeltra::frame::error_code(Fault::output_too_small);
        }
    } while (left != 0 && !zeltra_is_error(left));
    return left == 0 ? out.pos : left;
}

size_t decompress_all(zeltra_decoder* d, void* dst, size_t capacity, const void* src, size_t size) {
    zeltra_out_buffer out = {dst, capacity, 0};
    zeltra_in_buffer in = {src, size, 0};
    size_t left;
    do {
        const size_t written = out.pos;
        // Once every byte is in, a null input says so: a cut stream fails.
        left = zeltra_decoder_decompress(d, &out, in.pos < in.size ? &in : nullptr);
        // The same test as in compress_all: a call that has just filled dst gets one more turn,
        // because the decoder may need it only to check the frame's end, which writes nothing.
        if (left != 0 && !zeltra_is_error(left) && out.pos == written && out.pos == out.size) {
            left = zeltra::frame::error_code(Fault::output_too_small);
        }
    } while (left != 0 && !zeltra_is_error(left));
    return left == 0 ? out.pos : left;
}

}  // namespace

struct zeltra_index {
    zeltra::frame::BlockIndex index;
    // Kept in the index because zeltra_index_load_fd hands out its address as the callback's
    // opaque pointer, which later reads use again. The descriptor stays the caller's: freeing the
    // index does not close it.
    int fd = -1;
};

namespace {

size_t read_fd(void* opaque, void* dst, size_t size, uint64_t offset) {
    const int fd = *static_cast<const int*>(opaque);
    size_t done = 0;
    // pread may give fewer bytes than asked, so the rest is asked for at the moved offset: 6 of 10
    // bytes leave 4 to read at offset + 6. An error and the end of the file both stop the loop,
    // and the caller sees just a short count. The descriptor's own position is not moved.
    while (done < size) {
        const ssize_t n = pread(fd, static_cast<uint8_t*>(dst) + done, size - done, static_cast<off_t>(offset + done));
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    return done;
}

size_t index_result(Fault fault) { return fault == Fault::none ? 0 : zeltra::frame::error_code(fault); }

}  // namespace

// The encoder and decoder of one-call functions, made at their first use.
struct zeltra_context {
    // Filled by zeltra_context_create with checked values and an unknown content size. The
    // dictionary in it is only a pointer, which must stay valid for as long as the context is
    // used.
    zeltra_frame_options options;
    std::unique_ptr<zeltra_encoder> encoder;
    std::unique_ptr<zeltra_decoder> decoder;
    // Held here as well as in the decoder, so that a limit set before the first decompression is
    // not lost: the decoder gets it when it is made.
    uint64_t memory_limit = ZELTRA_DEFAULT_MEMORY_LIMIT;
};

extern "C" {

void zeltra_frame_options_init(zeltra_frame_options* options, size_t size) {
    // A size too small for the first fields leaves options untouched, as there is no error to
    // return from here.
    if (options == nullptr || size < kFirstOptionsSize) return;
    zeltra_frame_options defaults;
    defaults.size = size < sizeof defaults ? size : sizeof defaults;
    defaults.level = zeltra::frame::kDefaultLevel;
    defaults.block_size = zeltra::frame::kDefaultBlockSize;
    defaults.threads = 0;
    defaults.content_size = ZELTRA_CONTENT_SIZE_UNKNOWN;
    defaults.seek_table = 0;
    defaults.dictionary = nullptr;
    defaults.compact = 0;
    // Only as many bytes as the caller's struct has are written; the whole of defaults would run
    // past the end of an older, shorter one.
    memcpy(options, &defaults, defaults.size);
}

zeltra_dictionary* zeltra_dictionary_create(const void* bytes, size_t size) {
    // A null pointer is accepted with size 0, for an empty dictionary. The cast to 64 bits keeps
    // the comparison meaningful where size_t itself has 32.
    if ((bytes == nullptr && size != 0) || static_cast<uint64_t>(size) > UINT32_MAX) return nullptr;
    try {
        return new zeltra_dictionary(static_cast<const uint8_t*>(bytes), size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

uint32_t zeltra_dictionary_id(const zeltra_dictionary* dictionary) {
    return dictionary != nullptr ? dictionary->dictionary.id() : 0;
}

void zeltra_dictionary_free(zeltra_dictionary* dictionary) { delete dictionary; }

zeltra_encoder* zeltra_encoder_create(const zeltra_frame_options* given) {
    zeltra_frame_options options;
    if (!read_options(given, &options)) return nullptr;
    const zeltra::frame::EncoderSettings settings = settings_of(options);
    // Checked before anything is allocated. The null returned here looks the same as one for lack
    // of memory, so callers that must tell the two apart check the options themselves.
    if (!zeltra::frame::is_valid(settings)) return nullptr;
    return new (std::nothrow) zeltra_encoder(settings);
}

size_t zeltra_encoder_compress(zeltra_encoder* e, zeltra_out_buffer* out, zeltra_in_buffer* in, zeltra_end_op op) {
    // in must not be null even when no input is left; an empty buffer does for that. The decoder
    // differs: there a null in marks the end of the input.
    if (e == nullptr || out == nullptr || in == nullptr) return zeltra::frame::error_code(Fault::invalid_argument);
    return result(e->encoder.compress(*out, *in, op));
}

size_t zeltra_encoder_reset(zeltra_encoder* e, uint64_t content_size) {
    if (e == nullptr || content_size == ZELTRA_CONTENT_SIZE_ERROR) {
        return zeltra::frame::error_code(Fault::invalid_argument);
    }
    e->encoder.reset(known_size(content_size));
    return 0;
}

void zeltra_encoder_free(zeltra_encoder* e) { delete e; }

zeltra_decoder* zeltra_decoder_create(unsigned threads, uint32_t max_block_size) {
    // 0 must be turned into the maximum before the check against the minimum below, which would
    // otherwise refuse it.
    if (max_block_size == 0 || max_block_size > zeltra::frame::kMaxBlockSize) {
        max_block_size = zeltra::frame::kMaxBlockSize;
    }
    if (max_block_size < zeltra::frame::kMinBlockSize) return nullptr;
    return new (std::nothrow) zeltra_decoder(threads, max_block_size);
}

size_t zeltra_decoder_decompress(zeltra_decoder* d, zeltra_out_buffer* out, zeltra_in_buffer* in) {
    if (d == nullptr || out == nullptr) return zeltra::frame::error_code(Fault::invalid_argument);
    // decompress is evaluated as an argument, so it has finished before decoder_result looks at
    // the decoder's fault.
    return decoder_result(d, d->decoder.decompress(*out, in));
}

size_t zeltra_decoder_reset(zeltra_decoder* d) {
    if (d == nullptr) return zeltra::frame::error_code(Fault::invalid_argument);
    d->decoder.reset();
    return 0;
}

size_t zeltra_decoder_set_dictionary(zeltra_decoder* d, const zeltra_dictionary* dictionary) {
    if (d == nullptr) return zeltra::frame::error_code(Fault::invalid_argument);
    d->decoder.set_dictionary(dictionary != nullptr ? &dictionary->dictionary : nullptr);
    return 0;
}

size_t zeltra_decoder_set_memory_limit(zeltra_decoder* d, uint64_t bytes) {
    if (d == nullptr) return zeltra::frame::error_code(Fault::invalid_argument);
    d->decoder.set_memory_limit(bytes);
    return 0;
}

void zeltra_decoder_free(zeltra_decoder* d) { delete d; }

int zeltra_is_error(size_t code) { return zeltra::frame::is_error_code(code) ? 1 : 0; }

zeltra_error zeltra_get_error_code(size_t code) {
    if (!zeltra::frame::is_error_code(code)) return ZELTRA_ERROR_NONE;
    // The cast is right only while the two enums agree, which the static_asserts above hold to.
    return static_cast<zeltra_error>(zeltra::frame::code_fault(code));
}

const char* zeltra_error_string(size_t code) {
    if (!zeltra::frame::is_error_code(code)) return "no error";
    const Fault fault = zeltra::frame::code_fault(code);
    const uint64_t number = zeltra::frame::code_block_number(code);
    if (number == 0) return zeltra::frame::fault_text(fault);
    // One buffer per thread, so threads do not overwrite each other's text; the next numbered
    // message on the same thread does. The longest memory text fits: 53 fixed characters, up to 20
    // digits and the final zero make 74 of 80.
    static thread_local char text[80];
    if (fault == Fault::memory_limit) {
        snprintf(text, sizeof text, "decoding needs %llu MiB of memory, above the memory limit",
                 static_cast<unsigned long long>(number));
    } else {
        snprintf(text, sizeof text, "%s %llu", zeltra::frame::fault_text(fault),
                 static_cast<unsigned long long>(number));
    }
    return text;
}

size_t zeltra_frame_bound(uint64_t content_size, uint32_t block_size) {
    using namespace zeltra::frame;
    if (block_size == 0) block_size = kDefaultBlockSize;
    if (!is_valid_block_size(block_size)) return error_code(Fault::invalid_argument);
    const uint64_t limit = SIZE_MAX / 2;
    const uint64_t blocks = block_count(content_size, block_size);
    // The order matters: content_size is compared first, since limit - content_size would wrap
    // round to a huge value if it were larger. Dividing the room left by the prefix size avoids a
    // product that could overflow. Past this test the sum below cannot wrap, and its last check
    // catches the case where header and trailer alone pass the limit.
    if (content_size > limit || blocks > (limit - content_size) / kBlockPrefixSize) {
        return error_code(Fault::invalid_argument);
    }
    const uint64_t bound = kMaxHeaderSize + content_size + blocks * kBlockPrefixSize + kTrailerSize;
    return bound <= limit ? static_cast<size_t>(bound) : error_code(Fault::invalid_argument);
}

size_t zeltra_frame_compress(void* dst, size_t capacity, const void* src, size_t size, int level) {
    zeltra_frame_options options;
    zeltra_frame_options_default(&options);
    options.level = level;
    options.content_size = size;
    zeltra_encoder* const e = zeltra_encoder_create(&options);
    if (e == nullptr) {
        // zeltra_encoder_create gives null for either cause. All options but the level are
        // defaults here, so a valid level leaves memory as the cause.
        return zeltra::frame::error_code(zeltra::frame::is_valid_level(level) ? Fault::out_of_memory
                                                                             : Fault::invalid_argument);
    }
    const size_t written = compress_all(e, dst, capacity, src, size);
    zeltra_encoder_free(e);
    return written;
}

size_t zeltra_frame_decompress(void* dst, size_t capacity, const void* src, size_t size) {
    zeltra_decoder* const d = zeltra_decoder_create(0, 0);
    // 0 for the block size means the format's maximum, which is in range, so null can only mean
    // that memory ran out.
    if (d == nullptr) return zeltra::frame::error_code(Fault::out_of_memory);
    const size_t written = decompress_all(d, dst, capacity, src, size);
    zeltra_decoder_free(d);
    return written;
}

uint64_t zeltra_frame_content_size(const void* src, size_t size) {
    if (src == nullptr) return ZELTRA_CONTENT_SIZE_ERROR;
    zeltra::frame::FrameParser parser(zeltra::frame::kMaxBlockSize, true);
    size_t used = 0;
    // Any step but a header, whether a fault or bytes that end too soon, gives the one error
    // value; zeltra_frame_header tells them apart.
    if (read_first_header(parser, static_cast<const uint8_t*>(src), size, &used) !=
        zeltra::frame::FrameParser::Step::header) {
        return ZELTRA_CONTENT_SIZE_ERROR;
    }
    const zeltra::frame::FrameHeader& header = parser.header();
    return header.has_content_size ? header.content_size : ZELTRA_CONTENT_SIZE_UNKNOWN;
}

size_t zeltra_frame_header(const void* src, size_t size, zeltra_frame_header_info* info) {
    using zeltra::frame::FrameParser;
    if ((src == nullptr && size != 0) || info == nullptr) return zeltra::frame::error_code(Fault::invalid_argument);
    FrameParser parser(zeltra::frame::kMaxBlockSize, true);
    size_t used = 0;
    const FrameParser::Step step = read_first_header(parser, static_cast<const uint8_t*>(src), size, &used);
    if (step == FrameParser::Step::fault) return zeltra::frame::error_code(parser.fault());
    if (step != FrameParser::Step::header) {
        // Bytes that end after a skippable frame have yet to reach a header.
        const Fault fault = parser.finish_input();
        return zeltra::frame::error_code(fault == Fault::none ? Fault::unexpected_end : fault);
    }
    const zeltra::frame::FrameHeader& header = parser.header();
    const size_t header_size = zeltra::frame::header_size(header);
    // used also counts the skippable frames before the header, so the header starts at used less
    // its own size. A skippable frame of 20 bytes and a header of 18 give used 38 and a start at
    // byte 20. Version and flags are read from there.
    const uint8_t* const bytes = static_cast<const uint8_t*>(src) + used - header_size;
    *info = zeltra_frame_header_info{bytes[4], bytes[5], header.block_size,
                                     header.has_content_size ? header.content_size : ZELTRA_CONTENT_SIZE_UNKNOWN,
                                     header_size};
    return used;
}

size_t zeltra_frame_dictionary_id(const void* src, size_t size, uint32_t* id) {
    if ((src == nullptr && size != 0) || id == nullptr) return zeltra::frame::error_code(Fault::invalid_argument);
    zeltra::frame::FrameParser parser(zeltra::frame::kMaxBlockSize, true);
    size_t used = 0;
    const zeltra::frame::FrameParser::Step step =
        read_first_header(parser, static_cast<const uint8_t*>(src), size, &used);
    if (step != zeltra::frame::FrameParser::Step::header) {
        zeltra_frame_header_info info;
        // Parses the same bytes again just for the error code. They reached no header above and so
        // reach none here, and info is never filled or read.
        return zeltra_frame_header(src, size, &info);
    }
    *id = parser.header().dictionary_id;
    return parser.header().has_dictionary ? 1 : 0;
}

size_t zeltra_write_skippable_frame(void* dst, size_t capacity, unsigned variant, const void* data, size_t size) {
    using namespace zeltra::frame;
    if ((dst == nullptr && capacity != 0) || (data == nullptr && size != 0) || variant >= kSkippableVariants ||
        static_cast<uint64_t>(size) > kMaxSkippableSize) {
        return error_code(Fault::invalid_argument);
    }
    // The first half guards the subtraction in the second from wrapping. With 8 bytes of header, a
    // capacity of 10 leaves 2, too few for 3 bytes of data.
    if (capacity < kSkippableHeaderSize || capacity - kSkippableHeaderSize < size) {
        return error_code(Fault::output_too_small);
    }
    uint8_t* const out = static_cast<uint8_t*>(dst);
    encode_skippable_header(variant, static_cast<uint32_t>(size), out);
    // data may be null when size is 0, and memcpy must not be given a null pointer even for no
    // bytes.
    if (size != 0) memcpy(out + kSkippableHeaderSize, data, size);
    return kSkippableHeaderSize + size;
}

size_t zeltra_stream_scan(const void* src, size_t size, zeltra_stream_info* info) {
    if ((src == nullptr && size != 0) || info == nullptr) return zeltra::frame::error_code(Fault::invalid_argument);
    const zeltra::frame::StreamSummary summary = zeltra::frame::scan_stream(static_cast<const uint8_t*>(src), size);
    // info is written only on success; on a fault it keeps what the caller had in it.
    if (summary.fault != Fault::none) return zeltra::frame::error_code(summary.fault, summary.block_number);
    *info = zeltra_stream_info{summary.content_size, summary.frames, summary.blocks};
    return 0;
}

zeltra_index* zeltra_index_create(void) { return new (std::nothrow) zeltra_index; }

size_t zeltra_index_load(zeltra_index* x, zeltra_read_callback read, void* opaque, uint64_t source_size) {
    if (x == nullptr || read == nullptr) return zeltra::frame::error_code(Fault::invalid_argument);
    // Indexing can run out of memory, and an exception must not cross into a C caller, so it
    // becomes a code here. zeltra_index_read does the same.
    try {
        return index_result(x->index.load(read, opaque, source_size));
    } catch (const std::bad_alloc&) {
        return zeltra::frame::error_code(Fault::out_of_memory);
    }
}

size_t zeltra_index_load_fd(zeltra_index* x, int fd) {
    if (x == nullptr) return zeltra::frame::error_code(Fault::invalid_argument);
    struct stat st;
    if (fstat(fd, &st) != 0 || st.st_size < 0) return zeltra::frame::error_code(Fault::system_error);
    x->fd = fd;
    // Passes the address of the member, not of the parameter: the index keeps the pointer after
    // this call returns, when the parameter is gone. The size is taken once, so bytes appended to
    // the file later are not seen without another load.
    return zeltra_index_load(x, read_fd, &x->fd, static_cast<uint64_t>(st.st_size));
}

size_t zeltra_index_set_threads(zeltra_index* x, unsigned threads) {
    if (x == nullptr) return zeltra::frame::error_code(Fault::invalid_argument);
    x->index.set_threads(threads);
    return 0;
}

size_t zeltra_index_set_dictionary(zeltra_index* x, const zeltra_dictionary* dictionary) {
    if (x == nullptr) return zeltra::frame::error_code(Fault::invalid_argument);
    x->index.set_dictionary(dictionary != nullptr ? &dictionary->dictionary : nullptr);
    return 0;
}

size_t zeltra_index_read(zeltra_index* x, void* dst, size_t size, uint64_t offset) {
    if (x == nullptr || (dst == nullptr && size != 0)) return zeltra::frame::error_code(Fault::invalid_argument);
    size_t written = 0;
    try {
        const Fault fault = x->index.read_range(static_cast<uint8_t*>(dst), size, offset, &written);
        // On a fault the count in written is dropped and dst may have been partly filled; the
        // caller learns only the code.
        if (fault != Fault::none) return index_result(fault);
    } catch (const std::bad_alloc&) {
        return zeltra::frame::error_code(Fault::out_of_memory);
    }
    return written;
}

size_t zeltra_index_get_info(const zeltra_index* x, zeltra_index_info* info) {
    if (x == nullptr || info == nullptr) return zeltra::frame::error_code(Fault::invalid_argument);
    *info = zeltra_index_info{x->index.content_size(), x->index.blocks().size(), x->index.table_size(),
                              x->index.blocks_decoded()};
    return 0;
}

void zeltra_index_free(zeltra_index* x) { delete x; }

zeltra_context* zeltra_context_create(const zeltra_frame_options* given) {
    zeltra_frame_options options;
    if (!read_options(given, &options)) return nullptr;
    // Cleared before the check, so a size left in the caller's options neither fails the context
    // nor ends up in a frame: each message brings its own.
    options.content_size = ZELTRA_CONTENT_SIZE_UNKNOWN;
    if (!zeltra::frame::is_valid(settings_of(options))) return nullptr;
    zeltra_context* const c = new (std::nothrow) zeltra_context;
    if (c != nullptr) c->options = options;
    return c;
}

size_t zeltra_context_compress(zeltra_context* c, void* dst, size_t capacity, const void* src, size_t size) {
    if (c == nullptr) return zeltra::frame::error_code(Fault::invalid_argument);
    // Planned for frames of any size, so that its threads serve large ones;
    // a one-block frame runs on the caller.
    if (!c->encoder) c->encoder.reset(zeltra_encoder_create(&c->options));
    // The options passed their check when the context was made, so a null encoder means that
    // memory ran out. Nothing is stored then, and the next call tries again.
    if (!c->encoder) return zeltra::frame::error_code(Fault::out_of_memory);
    // Needed before each message, the first included: it sets the size for this frame and drops
    // whatever a failed call left behind, such as a frame cut short by a full dst.
    c->encoder->encoder.reset(size);
    return compress_all(c->encoder.get(), dst, capacity, src, size);
}

size_t zeltra_context_decompress(zeltra_context* c, void* dst, size_t capacity, const void* src, size_t size) {
    if (c == nullptr) return zeltra::frame::error_code(Fault::invalid_argument);
    if (!c->decoder) {
        c->decoder.reset(zeltra_decoder_create(c->options.threads, 0));
        if (!c->decoder) return zeltra::frame::error_code(Fault::out_of_memory);
        // The limit and the dictionary are set once, when the decoder is made, because resetting
        // it keeps both.
        c->decoder->decoder.set_memory_limit(c->memory_limit);
        zeltra_decoder_set_dictionary(c->decoder.get(), c->options.dictionary);
    }
    // Clears an error or a half-read stream from the last call, which would otherwise be returned
    // again for good input.
    c->decoder->decoder.reset();
    return decompress_all(c->decoder.get(), dst, capacity, src, size);
}

size_t zeltra_context_set_memory_limit(zeltra_context* c, uint64_t bytes) {
    if (c == nullptr) return zeltra::frame::error_code(Fault::invalid_argument);
    c->memory_limit = bytes;
    // A decoder that exists is told at once; one made later takes the stored value.
    if (c->decoder) c->decoder->decoder.set_memory_limit(bytes);
    return 0;
}

// The encoder and decoder go with the context through their unique_ptr members. The dictionary in
// the options is not freed, as it belongs to the caller.
void zeltra_context_free(zeltra_context* c) { delete c; }

}  // extern "C"

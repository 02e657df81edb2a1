// The C interface of zeltra_frame.h over the frame encoder and decoder.
#include "frame/zeltra_frame.h"

#include <stdio.h>

#include <new>

#include "frame/error_code.h"
#include "frame/frame_decoder.h"
#include "frame/frame_encoder.h"
#include "frame/levels.h"

using zeltra::frame::Fault;
using zeltra::frame::StreamStatus;

struct zeltra_encoder {
    explicit zeltra_encoder(const zeltra::frame::EncoderSettings& settings) : encoder(settings) {}
    zeltra::frame::FrameEncoder encoder;
};

struct zeltra_decoder {
    zeltra_decoder(unsigned threads, uint32_t max_block_size) : decoder(threads, max_block_size) {}
    zeltra::frame::FrameDecoder decoder;
};

namespace {

// The hint, or the error code: a damaged block's with its number, a memory
// limit's with the MiB needed.
size_t result(const StreamStatus& status, uint64_t number = 0) {
    if (status.fault == Fault::none) return status.hint;
    return zeltra::frame::error_code(status.fault, number);
}

zeltra::frame::EncoderSettings settings_of(const zeltra_frame_options& options) {
    const bool known = options.content_size != ZELTRA_CONTENT_SIZE_UNKNOWN;
    return {options.level, options.block_size, options.threads, known, known ? options.content_size : 0};
}

}  // namespace

extern "C" {

void zeltra_frame_options_default(zeltra_frame_options* options) {
    *options = zeltra_frame_options{zeltra::frame::kDefaultLevel, zeltra::frame::kDefaultBlockSize, 0,
                                    ZELTRA_CONTENT_SIZE_UNKNOWN};
}

zeltra_encoder* zeltra_encoder_create(const zeltra_frame_options* options) {
    if (options == nullptr || options->content_size == ZELTRA_CONTENT_SIZE_ERROR) return nullptr;
    const zeltra::frame::EncoderSettings settings = settings_of(*options);
    if (!zeltra::frame::is_valid(settings)) return nullptr;
    return new (std::nothrow) zeltra_encoder(settings);
}

size_t zeltra_encoder_compress(zeltra_encoder* e, zeltra_out_buffer* out, zeltra_in_buffer* in, zeltra_end_op op) {
    if (e == nullptr || out == nullptr || in == nullptr) return zeltra::frame::error_code(Fault::invalid_argument);
    return result(e->encoder.compress(*out, *in, op == ZELTRA_END));
}

void zeltra_encoder_free(zeltra_encoder* e) { delete e; }

zeltra_decoder* zeltra_decoder_create(unsigned threads, uint32_t max_block_size) {
    if (max_block_size == 0 || max_block_size > zeltra::frame::kMaxBlockSize) {
        max_block_size = zeltra::frame::kMaxBlockSize;
    }
    if (max_block_size < zeltra::frame::kMinBlockSize) return nullptr;
    return new (std::nothrow) zeltra_decoder(threads, max_block_size);
}

size_t zeltra_decoder_decompress(zeltra_decoder* d, zeltra_out_buffer* out, zeltra_in_buffer* in) {
    if (d == nullptr || out == nullptr) return zeltra::frame::error_code(Fault::invalid_argument);
    const StreamStatus status = d->decoder.decompress(*out, in);
    const zeltra::frame::FaultDetail& fault = d->decoder.fault();
    if (fault.fault == Fault::damaged_block) return result(status, fault.block.number);
    if (fault.fault == Fault::memory_limit) return result(status, fault.value);
    return result(status);
}

size_t zeltra_decoder_set_memory_limit(zeltra_decoder* d, uint64_t bytes) {
    if (d == nullptr) return zeltra::frame::error_code(Fault::invalid_argument);
    d->decoder.set_memory_limit(bytes);
    return 0;
}

void zeltra_decoder_free(zeltra_decoder* d) { delete d; }

int zeltra_is_error(size_t code) { return zeltra::frame::is_error_code(code) ? 1 : 0; }

const char* zeltra_error_string(size_t code) {
    if (!zeltra::frame::is_error_code(code)) return "no error";
    const Fault fault = zeltra::frame::code_fault(code);
    const uint64_t number = zeltra::frame::code_block_number(code);
    if (number == 0) return zeltra::frame::fault_text(fault);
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
        return zeltra::frame::error_code(zeltra::frame::is_valid_level(level) ? Fault::out_of_memory
                                                                             : Fault::invalid_argument);
    }
    zeltra_out_buffer out = {dst, capacity, 0};
    zeltra_in_buffer in = {src, size, 0};
    size_t left;
    do {
        const size_t written = out.pos;
        left = zeltra_encoder_compress(e, &out, &in, ZELTRA_END);
        if (left != 0 && !zeltra_is_error(left) && out.pos == written && out.pos == out.size) {
            left = zeltra::frame::error_code(Fault::output_too_small);
        }
    } while (left != 0 && !zeltra_is_error(left));
    zeltra_encoder_free(e);
    return left == 0 ? out.pos : left;
}

size_t zeltra_frame_decompress(void* dst, size_t capacity, const void* src, size_t size) {
    zeltra_decoder* const d = zeltra_decoder_create(0, 0);
    if (d == nullptr) return zeltra::frame::error_code(Fault::out_of_memory);
    zeltra_out_buffer out = {dst, capacity, 0};
    zeltra_in_buffer in = {src, size, 0};
    size_t left;
    do {
        const size_t written = out.pos;
        // Once every byte is in, a null input says so: a cut stream fails.
        left = zeltra_decoder_decompress(d, &out, in.pos < in.size ? &in : nullptr);
        if (left != 0 && !zeltra_is_error(left) && out.pos == written && out.pos == out.size) {
            left = zeltra::frame::error_code(Fault::output_too_small);
        }
    } while (left != 0 && !zeltra_is_error(left));
    zeltra_decoder_free(d);
    return left == 0 ? out.pos : left;
}

uint64_t zeltra_frame_content_size(const void* src, size_t size) {
    if (src == nullptr) return ZELTRA_CONTENT_SIZE_ERROR;
    zeltra::frame::FrameParser parser;
    size_t used = 0;
    if (parser.read(static_cast<const uint8_t*>(src), size, &used) != zeltra::frame::FrameParser::Step::header) {
        return ZELTRA_CONTENT_SIZE_ERROR;
    }
    const zeltra::frame::FrameHeader& header = parser.header();
    return header.has_content_size ? header.content_size : ZELTRA_CONTENT_SIZE_UNKNOWN;
}

}  // extern "C"

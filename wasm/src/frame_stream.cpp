// .zlt streams in the decoding module. The frame layer's parser follows the
// stream; the caller (the JavaScript around the module) moves the bytes and
// finds the memory: it hands input to read, gathers each block's payload
// whole, has accept check it, makes room for the output that accept reports
// and has decode decode it with the bounded decoder and add it to the
// frame's XXH64, checked at the frame's end. The exports have short names, as each
// name is stored both in the module and in the glue that calls it.
//
// A stream's state is trivially copyable, so that the caller keeps it
// between calls and several streams can share the module.
#include <stdint.h>

#include <type_traits>

#include "codec/zeltra.h"
#include "frame/dictionary_view.h"
#include "frame/frame_fault.h"
#include "frame/frame_parser.h"
#include "frame/little_endian.h"
#include "wasm/src/block_walk.h"
#include "wasm/src/module_report.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

using zeltra::frame::Fault;
using zeltra::frame::FrameParser;
using zeltra::wasm::report;

namespace zeltra::wasm {

Report report;

uint32_t report_fault(const FrameParser& parser, Fault fault) {
    report.fault = static_cast<uint32_t>(fault);
    report.block_number = static_cast<uint32_t>(parser.block().number);
    return static_cast<uint32_t>(FrameParser::Step::fault);
}

}  // namespace zeltra::wasm

namespace {

struct Stream {
    FrameParser parser;
    XXH64_state_t hash;
    // The dictionary the caller keeps in the module's memory for the
    // stream's calls (size 0: none), and its id.
    zeltra::frame::DictionaryView dictionary;
    uint32_t dictionary_id;
};
static_assert(std::is_trivially_copyable_v<Stream>);

uint32_t fail(const Stream& stream, Fault fault) { return zeltra::wasm::report_fault(stream.parser, fault); }

// The XXH64 of size bytes, through the streaming functions that the
// frames' hash uses already.
uint64_t xxh64(const uint8_t* data, uint32_t size) {
    XXH64_state_t hash;
    XXH64_reset(&hash, 0);
    XXH64_update(&hash, data, size);
    return XXH64_digest(&hash);
}

// The dictionary of the current frame's blocks: none for a frame made
// without one.
zeltra::frame::DictionaryView frame_dictionary(const Stream& stream) {
    return stream.parser.header().has_dictionary ? stream.dictionary : zeltra::frame::DictionaryView{};
}

// A headless block's payload has ZELTRA_BLOCK_HEADER_SIZE bytes of room
// before it, which the caller leaves: the header it was stored without goes
// there, its checksum 0 (the frame's covers the content). Returns where the
// block starts, and its size.
const uint8_t* block_start(const FrameParser& parser, uint8_t* payload, uint32_t* size) {
    const zeltra::frame::BlockInfo& info = parser.block();
    *size = info.stored_size;
    if (!info.headless) return payload;
    uint8_t* const header = payload - ZELTRA_BLOCK_HEADER_SIZE;
    zeltra::frame::encode_headless_block_header(info.content_size, header);
    *size += ZELTRA_BLOCK_HEADER_SIZE;
    return header;
}

}  // namespace

// The id of the size bytes of a dictionary, as frames name it.
ZELTRA_WASM_EXPORT(dictionary_id) uint32_t dictionary_id(const uint8_t* dictionary, uint32_t size) {
    return static_cast<uint32_t>(xxh64(dictionary, size));
}

// 1 when the XXH64 of the size bytes at content is the little-endian
// checksum at stored (a compact frame's, read apart from its frame).
ZELTRA_WASM_EXPORT(checksum_matches) uint32_t checksum_matches(const uint8_t* content, uint32_t size,
                                                               const uint8_t* stored) {
    return xxh64(content, size) == zeltra::frame::load_le64(stored) ? 1 : 0;
}

ZELTRA_WASM_EXPORT(stream_size) uint32_t stream_size() { return sizeof(Stream); }

ZELTRA_WASM_EXPORT(report) zeltra::wasm::Report* report_address() { return &report; }

ZELTRA_WASM_EXPORT(fault_text) const char* fault_text(uint32_t fault) {
    return zeltra::frame::fault_text(static_cast<Fault>(fault));
}

ZELTRA_WASM_EXPORT(init) void init(Stream* stream) {
    *stream = Stream{FrameParser{zeltra::frame::kMaxBlockSize, true}, {}, {}, 0};
}

// Decodes the stream's frames with the size bytes at dictionary, which
// the caller keeps there for every call on the stream.
ZELTRA_WASM_EXPORT(use_dictionary) void use_dictionary(Stream* stream, const uint8_t* dictionary, uint32_t size) {
    stream->dictionary = {dictionary, size};
    stream->dictionary_id = dictionary_id(dictionary, size);
}

// Takes the next of the size bytes at data: returns the parser's step, or
// fault after a wrong frame's end.
ZELTRA_WASM_EXPORT(read) uint32_t read(Stream* stream, const uint8_t* data, uint32_t size) {
    size_t used = 0;
    const FrameParser::Step step = stream->parser.read(data, size, &used);
    report.used = static_cast<uint32_t>(used);
    report.stored_size = stream->parser.block().stored_size;
    report.payload_left = static_cast<uint32_t>(stream->parser.payload_left());
    report.headless = stream->parser.block().headless;
    report.held = stream->parser.header().compact;
    switch (step) {
    case FrameParser::Step::header: {
        const zeltra::frame::FrameHeader& header = stream->parser.header();
        if (header.has_dictionary && stream->dictionary.size == 0) return fail(*stream, Fault::dictionary_needed);
        if (header.has_dictionary && header.dictionary_id != stream->dictionary_id) {
            return fail(*stream, Fault::dictionary_mismatch);
        }
        XXH64_reset(&stream->hash, 0);
        break;
    }
    case FrameParser::Step::frame_end:
        if (XXH64_digest(&stream->hash) != stream->parser.stored_checksum()) {
            return fail(*stream, Fault::checksum_mismatch);
        }
        break;
    case FrameParser::Step::fault:
        return fail(*stream, stream->parser.fault());
    default:
        break;
    }
    return static_cast<uint32_t>(step);
}

// Accepts the block whose whole payload is at payload: returns 0, and
// reports the block's content size and the room its decoding needs (none
// for a raw block, which is its own content), or the fault. room is the
// output the caller has without obtaining more memory; a block that needs
// more first shows, without a store, that its tokens produce its content
// size, so that no memory is obtained for what its header only claims.
ZELTRA_WASM_EXPORT(accept) uint32_t accept(Stream* stream, uint8_t* payload, uint32_t room) {
    const Fault fault = stream->parser.finish_block(payload);
    if (fault != Fault::none) return fail(*stream, fault);
    const zeltra::frame::BlockInfo& info = stream->parser.block();
    report.content_size = info.content_size;
    report.output_size = info.raw ? 0 : info.content_size;
    uint32_t size = 0;
    const uint8_t* const block = block_start(stream->parser, payload, &size);
    if (report.output_size > room && !zeltra::wasm::makes_its_size(block, size, frame_dictionary(*stream).size)) {
        return fail(*stream, Fault::damaged_block);
    }
    return 0;
}

// Decodes the accepted block into output, which holds its content size,
// unless it is raw. Reports where its content is; returns 0, or the fault.
ZELTRA_WASM_EXPORT(decode) uint32_t decode(Stream* stream, uint8_t* payload, uint8_t* output) {
    const zeltra::frame::BlockInfo& info = stream->parser.block();
    const uint8_t* content = payload;
    if (!info.raw) {
        const zeltra::frame::DictionaryView dictionary = frame_dictionary(*stream);
        uint32_t size = 0;
        const uint8_t* const block = block_start(stream->parser, payload, &size);
        if (zeltra_decompress_bounded_dict(block, size, output, info.content_size, dictionary.data, dictionary.size) !=
            info.content_size) {
            return fail(*stream, Fault::damaged_block);
        }
        content = output;
    }
    XXH64_update(&stream->hash, content, info.content_size);
    report.content = reinterpret_cast<uintptr_t>(content);
    return 0;
}

// The input has ended: returns 0 after a frame's end, or the fault.
ZELTRA_WASM_EXPORT(finish) uint32_t finish(Stream* stream) {
    const Fault fault = stream->parser.finish_input();
    return fault == Fault::none ? 0 : fail(*stream, fault);
}

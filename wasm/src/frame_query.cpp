// Questions about a .zlt stream answered by the frame layer's parser without
// decoding: a frame's header (frame_header), and the content size of a
// whole stream (the survey), from the blocks' prefixes and, for ZELTRA
// blocks, the uncompressed size in their headers. The parser checks the
// structure as it goes (magic, version, flags, block sizes, the order of
// full and short blocks, each frame's content size); the checksums need the
// content, so they are not checked.
#include <stdint.h>

#include <type_traits>

#include "codec/zeltra.h"
#include "frame/frame_fault.h"
#include "frame/frame_format.h"
#include "frame/frame_parser.h"
#include "wasm/src/module_report.h"

using zeltra::frame::Fault;
using zeltra::frame::FrameParser;

namespace {

struct HeaderReport {
    uint32_t block_size;
    uint32_t has_content_size;
    uint32_t header_size;
    uint32_t unused;
    uint64_t content_size;
    uint64_t skippable_end;  // from data, when data starts with a skippable frame
};

HeaderReport header_report;

// A stream walked through its fields: the head of the current block's
// payload is kept until it holds a ZELTRA block's header.
struct Survey {
    FrameParser parser;
    uint64_t content;
    uint8_t head[ZELTRA_BLOCK_HEADER_SIZE];
    uint32_t head_size;
};
static_assert(std::is_trivially_copyable_v<Survey>);

// What a query returns for a fault, which it reports.
constexpr uint32_t kFault = UINT32_MAX;
// What frame_header returns for a skippable frame at data.
constexpr uint32_t kSkippable = 1;

uint32_t refuse(const FrameParser& parser, Fault fault) {
    zeltra::wasm::report_fault(parser, fault);
    return kFault;
}

// Accepts the current block once its payload has been read or passed over.
bool finish_block_when_read(Survey* survey) {
    FrameParser& parser = survey->parser;
    if (parser.payload_left() != 0) return true;
    if (parser.finish_block(survey->head) != Fault::none) return false;
    survey->content += parser.block().content_size;
    return true;
}

}  // namespace

// Reads the header of the frame at the start of the size bytes at data, of
// a stream whose available bytes go on from data, after skippable frames
// when after_skippable: returns 0, with the header's fields in the report
// that header_fields gives; kSkippable, with the offset just past the
// skippable frame that data starts with in the report, whose data the
// caller need not hold; or kFault.
ZELTRA_WASM_EXPORT(frame_header)
uint32_t frame_header(const uint8_t* data, uint32_t size, double available, uint32_t after_skippable) {
    FrameParser parser(zeltra::frame::kMaxBlockSize, true);
    size_t used = 0;
    const FrameParser::Step step = parser.read(data, size, &used);
    if (step == FrameParser::Step::skippable) {
        header_report.skippable_end = zeltra::frame::kSkippableHeaderSize + uint64_t{parser.skippable().size};
        if (static_cast<double>(header_report.skippable_end) > available) {
            return refuse(parser, Fault::unexpected_end);
        }
        return kSkippable;
    }
    if (step == FrameParser::Step::fault) return refuse(parser, parser.fault());
    if (step != FrameParser::Step::header) {
        const Fault fault = parser.finish_input();
        return refuse(parser, after_skippable != 0 && fault == Fault::not_a_frame ? Fault::unexpected_end : fault);
    }
    const zeltra::frame::FrameHeader& header = parser.header();
    header_report = HeaderReport{header.block_size, header.has_content_size, static_cast<uint32_t>(used), 0,
                                 header.content_size, 0};
    return 0;
}

ZELTRA_WASM_EXPORT(header_fields) const HeaderReport* header_fields() { return &header_report; }

ZELTRA_WASM_EXPORT(survey_size) uint32_t survey_size() { return sizeof(Survey); }

ZELTRA_WASM_EXPORT(survey_init) void survey_init(Survey* survey) {
    *survey = Survey{FrameParser{zeltra::frame::kMaxBlockSize, true}, 0, {}, 0};
}

// Walks the next size bytes of the stream at data. Returns how many of the
// bytes after them are payload or skippable data the caller may pass over
// (survey_pass) with nothing to read in them, or kFault.
ZELTRA_WASM_EXPORT(survey) uint32_t survey(Survey* survey, const uint8_t* data, uint32_t size) {
    FrameParser& parser = survey->parser;
    while (size > 0) {
        size_t used = 0;
        const FrameParser::Step step = parser.read(data, size, &used);
        if (step == FrameParser::Step::fault) return refuse(parser, parser.fault());
        if (step == FrameParser::Step::block) survey->head_size = 0;
        if (step == FrameParser::Step::payload) {
            const bool has_head = !parser.block().raw && !parser.block().headless;
            const uint32_t wanted = has_head ? ZELTRA_BLOCK_HEADER_SIZE - survey->head_size : 0;
            const uint32_t n = used < wanted ? static_cast<uint32_t>(used) : wanted;
            for (uint32_t i = 0; i < n; ++i) survey->head[survey->head_size + i] = data[i];
            survey->head_size += n;
            if (!finish_block_when_read(survey)) return refuse(parser, parser.fault());
        }
        data += used;
        size -= static_cast<uint32_t>(used);
    }
    if (parser.skippable_left() > 0) {
        // Kept below kFault: the rest is offered by the next survey.
        return parser.skippable_left() < kFault ? static_cast<uint32_t>(parser.skippable_left()) : kFault - 1;
    }
    const bool head_read =
        parser.block().raw || parser.block().headless || survey->head_size == ZELTRA_BLOCK_HEADER_SIZE;
    return head_read ? static_cast<uint32_t>(parser.payload_left()) : 0;
}

// Passes over n bytes of payload or skippable data, at most what survey
// offered; returns 0 or kFault.
ZELTRA_WASM_EXPORT(survey_pass) uint32_t survey_pass(Survey* survey, uint32_t n) {
    if (survey->parser.skippable_left() > 0) {
        survey->parser.skip_skippable(n);
        return 0;
    }
    survey->parser.skip_payload(n);
    return finish_block_when_read(survey) ? 0 : refuse(survey->parser, survey->parser.fault());
}

// The stream has ended: returns 0 after a frame's end, or kFault.
ZELTRA_WASM_EXPORT(survey_end) uint32_t survey_end(Survey* survey) {
    const Fault fault = survey->parser.finish_input();
    return fault == Fault::none ? 0 : refuse(survey->parser, fault);
}

// The content of the stream's blocks so far.
ZELTRA_WASM_EXPORT(survey_content) uint64_t survey_content(const Survey* survey) { return survey->content; }

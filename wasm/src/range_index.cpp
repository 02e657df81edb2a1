// Range reads of a .zlt stream that the caller (the JavaScript around the
// module) reads in pieces, from a Blob or over HTTP: the seek table checked
// where the stream ends, and, when it has none that is sound, a walk over
// the stream's fields that stops at each frame's header and each block
// (compact frames' too), so that the caller learns where each one lies and
// which dictionary it needs, and reads no payload.
#include <stdint.h>

#include <type_traits>

#include "frame/frame_parser.h"
#include "frame/seek_table.h"
#include "wasm/src/module_report.h"

using zeltra::frame::Fault;
using zeltra::frame::FrameParser;

namespace {

// What table_check returns for a damaged table.
constexpr uint32_t kNoTable = UINT32_MAX;

struct Walk {
    FrameParser parser;
};
static_assert(std::is_trivially_copyable_v<Walk>);

// What a walk step found, for the caller.
struct WalkReport {
    // Of the block's prefix (of its payload in a compact frame), or the
    // skippable frame's data.
    uint64_t offset;
    // The block's prefix and payload (its payload and the frame's checksum
    // in a compact frame), or the skippable data to pass over.
    uint32_t stored;
    uint32_t content;
    uint32_t raw;
    // Of the current frame, after its header.
    uint32_t compact;
    uint32_t has_dictionary;
    uint32_t dictionary_id;
};
WalkReport walk_report;

}  // namespace

// Where the table ending a source of source_size bytes starts, from its
// last 12 bytes at footer; 0 when they are no footer.
ZELTRA_WASM_EXPORT(table_start) double table_start(const uint8_t* footer, double source_size) {
    return static_cast<double>(zeltra::frame::seek_table_start(footer, static_cast<uint64_t>(source_size)));
}

// The entry count of the table of size bytes at data, which starts at
// start in the stream, or kNoTable when it is damaged; entry i's two
// fields are at data + 8 + 8 * i.
ZELTRA_WASM_EXPORT(table_check) uint32_t table_check(const uint8_t* data, uint32_t size, double start) {
    const size_t count = zeltra::frame::check_seek_table(data, size, static_cast<uint64_t>(start));
    return count == SIZE_MAX ? kNoTable : static_cast<uint32_t>(count);
}

ZELTRA_WASM_EXPORT(walk_size) uint32_t walk_size() { return sizeof(Walk); }

ZELTRA_WASM_EXPORT(walk_init) void walk_init(Walk* walk) {
    *walk = Walk{FrameParser{zeltra::frame::kMaxBlockSize, true}};
}

ZELTRA_WASM_EXPORT(walk_report) const WalkReport* walk_report_at() { return &walk_report; }

// Reads the fields in the size bytes at data up to the next frame header,
// block or skippable frame: returns the parser's step, with the bytes taken
// in report.used. After a header, walk_report tells the frame's kind and
// dictionary; for a block (its prefix taken, when it has one; walk_report
// has its offset and size) the caller hands its first bytes to walk_block;
// for a skippable frame it passes over the walk_report's stored bytes with
// walk_skip.
ZELTRA_WASM_EXPORT(walk_read) uint32_t walk_read(Walk* walk, const uint8_t* data, uint32_t size) {
    FrameParser& parser = walk->parser;
    size_t used = 0;
    const FrameParser::Step step = parser.read(data, size, &used);
    zeltra::wasm::report.used = static_cast<uint32_t>(used);
    if (step == FrameParser::Step::fault) return zeltra::wasm::report_fault(parser, parser.fault());
    const zeltra::frame::FrameHeader& header = parser.header();
    if (step == FrameParser::Step::header) {
        walk_report = WalkReport{parser.offset(), 0, 0, 0, header.compact, header.has_dictionary, header.dictionary_id};
    } else if (step == FrameParser::Step::block) {
        const zeltra::frame::BlockInfo& block = parser.block();
        const uint64_t offset = header.compact ? parser.offset() : block.offset;
        walk_report = WalkReport{offset,      block.stored_size,      0, block.raw ? 1u : 0u, header.compact,
                                 header.has_dictionary, header.dictionary_id};
    } else if (step == FrameParser::Step::skippable) {
        walk_report = WalkReport{parser.offset(), 0, 0, 0, 0, 0, 0};
        // Kept below 4 GiB: the rest is offered again.
        const uint64_t left = parser.skippable_left();
        walk_report.stored = left < UINT32_MAX ? static_cast<uint32_t>(left) : UINT32_MAX - 1;
    }
    return static_cast<uint32_t>(step);
}

// Passes over the block's payload, given its first bytes (a ZELTRA block's
// header; nothing for a raw or compact frame's block): returns 0 with the
// block's content size in walk_report and its whole length in stored (as
// WalkReport has it), or the fault step.
ZELTRA_WASM_EXPORT(walk_block) uint32_t walk_block(Walk* walk, const uint8_t* head) {
    FrameParser& parser = walk->parser;
    const uint32_t stored = parser.block().stored_size;
    parser.skip_payload(stored);
    const Fault fault = parser.finish_block(head);
    if (fault != Fault::none) return zeltra::wasm::report_fault(parser, fault);
    walk_report.content = parser.block().content_size;
    const size_t beside = parser.header().compact ? zeltra::frame::kChecksumSize : zeltra::frame::kBlockPrefixSize;
    walk_report.stored = stored + static_cast<uint32_t>(beside);
    return 0;
}

ZELTRA_WASM_EXPORT(walk_skip) void walk_skip(Walk* walk, uint32_t n) { walk->parser.skip_skippable(n); }

// The source has ended: returns 0 after a frame's end, or the fault step.
ZELTRA_WASM_EXPORT(walk_end) uint32_t walk_end(Walk* walk) {
    const Fault fault = walk->parser.finish_input();
    return fault == Fault::none ? 0 : zeltra::wasm::report_fault(walk->parser, fault);
}

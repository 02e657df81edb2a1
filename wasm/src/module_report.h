// What the decoding module's calls report beside their results, in one
// place of its memory that the caller reads.
#pragma once

#include <stdint.h>

#include "frame/frame_fault.h"
#include "frame/frame_parser.h"

#define ZELTRA_WASM_EXPORT(name) extern "C" __attribute__((export_name(#name)))

namespace zeltra::wasm {

struct Report {
    uint32_t used;          // input bytes taken
    uint32_t stored_size;   // of the current block
    uint32_t payload_left;  // of the current block, after the bytes taken
    uint32_t content;       // address of the block's content
    uint32_t content_size;
    uint32_t output_size;   // the room decode needs for the accepted block
    uint32_t fault;
    uint32_t block_number;  // the current block's, counted from 1 in the stream
    // The current block is a compact frame's: stored without its header
    // when headless, and its content held until the frame's checksum.
    uint32_t headless;
    uint32_t held;
};

extern Report report;

// Reports the fault, at the parser's current block; returns the parser's
// fault step.
uint32_t report_fault(const frame::FrameParser& parser, frame::Fault fault);

}  // namespace zeltra::wasm

/*
 * Runs a FrameParser over a buffer, handing it the rest of the bytes at each turn and adding up
 * the finished blocks, until the input ends or a fault stops it.
 */
#include "frame/stream_scan.h"

#include "frame/frame_parser.h"

namespace zeltra::frame {

StreamSummary scan_stream(const uint8_t* data, size_t size) {
    FrameParser parser(kMaxBlockSize, true);
    StreamSummary summary;
    size_t at = 0;
    for (;;) {
        size_t used = 0;
        const FrameParser::Step step = parser.read(data + at, size - at, &used);
        at += used;
        Fault fault = Fault::none;
        if (step == FrameParser::Step::fault) {
            fault = parser.fault();
        } else if (step == FrameParser::Step::payload && parser.payload_left() == 0) {
            // The payload lies whole in data, its header among its first bytes.
            const BlockInfo& block = parser.block();
            // block.offset indexes data directly because this parser has read from its first byte.
            // finish_block comes before the sum below, as it sets the block's content_size.
            fault = parser.finish_block(data + block.offset + kBlockPrefixSize);
            summary.content_size += parser.block().content_size;
            ++summary.blocks;
        } else if (step == FrameParser::Step::need_input && at == size) {
            fault = parser.finish_input();
            if (fault == Fault::none) {
                // Set only at a clean end: a summary with a fault has 0 frames, while content_size
                // and blocks keep what was added until then.
                summary.frames = parser.frames_done();
                return summary;
            }
        }
        if (fault != Fault::none) {
            summary.fault = fault;
            if (fault == Fault::damaged_block) summary.block_number = parser.block().number;
            return summary;
        }
    }
}

}  // namespace zeltra::frame

// Decodes, tests and lists .zlt input: one frame or several back to back.
#pragma once

#include <cstdint>

#include "frame/byte_stream.h"

namespace zeltra::frame {

struct ReadTotals {
    std::uint64_t content_size = 0;
    std::uint64_t frame_size = 0;
    std::uint64_t blocks = 0;
    std::uint64_t frames = 0;
    std::uint64_t checksum = 0;  // of the last frame
};

// Decodes every frame of the input into output, or only checks it when
// output is null. threads: 0 for one per core. Throws FrameError at the first
// fault; what was written before it stays written.
ReadTotals decompress_frames(ByteSource& input, ByteSink* output, unsigned threads,
                             const ProgressFunction& progress);

// Walks the frames without decoding, checking their structure.
ReadTotals list_frames(ByteSource& input);

}  // namespace zeltra::frame

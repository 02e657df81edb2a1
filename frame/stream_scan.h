// What a whole .zlt stream in memory holds, from its headers, its block
// prefixes and each compressed block's own header, without decoding. In the
// frame format's layer: no allocation, threads or exceptions.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "frame/frame_fault.h"

namespace zeltra::frame {

struct StreamSummary {
    Fault fault = Fault::none;
    uint64_t block_number = 0;  // of a damaged block
    uint64_t content_size = 0;
    uint64_t frames = 0;
    uint64_t blocks = 0;
};

// Walks the size bytes at data, which end where the stream does, checking
// what the fields show: a fault stops the walk.
StreamSummary scan_stream(const uint8_t* data, size_t size);

}  // namespace zeltra::frame

// Compresses a whole input into one .zlt frame.
#pragma once

#include <cstdint>
#include <optional>

#include "frame/byte_stream.h"
#include "frame/frame_format.h"
#include "frame/levels.h"

namespace zeltra::frame {

struct CompressSettings {
    int level = kDefaultLevel;
    std::uint32_t block_size = kDefaultBlockSize;  // kMinBlockSize .. kMaxBlockSize
    unsigned threads = 0;                          // 0: one per core
};

struct FrameTotals {
    std::uint64_t content_size = 0;
    std::uint64_t frame_size = 0;
    std::uint64_t blocks = 0;
};

// Reads the input to its end and writes the frame. content_size, when given,
// goes into the header, and the input must then hold exactly that many bytes
// (FrameError otherwise). The bytes written are the same for any number of
// threads.
FrameTotals compress_frame(ByteSource& input, ByteSink& output, const CompressSettings& settings,
                           std::optional<std::uint64_t> content_size, const ProgressFunction& progress);

}  // namespace zeltra::frame

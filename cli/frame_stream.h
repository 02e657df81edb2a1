// The tool's frame work: file descriptors through the frame encoder and
// decoder of zeltra_frame.h, and the listing of frames over the frame
// parser. A fault is thrown as std::runtime_error with the tool's message.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "frame/dictionary.h"
#include "frame/frame_parser.h"

namespace zeltra::cli {

struct Outcome {
    std::uint64_t content = 0;
    std::uint64_t framed = 0;
    std::uint64_t blocks = 0;
    std::uint64_t frames = 0;
    std::uint64_t checksum = 0;  // of the last frame
};

// Called as data goes through with the content bytes and the frame bytes
// done so far.
using ProgressFunction = std::function<void(std::uint64_t content, std::uint64_t framed)>;

struct CompressSettings {
    int level;
    std::uint32_t block_size;
    unsigned threads;  // 0: one per usable CPU
    bool seekable;     // a seek table after the frame
    const frame::Dictionary* dictionary;  // null: none
    bool compact;  // a compact frame when the content size is known and small enough
};

// Reads the input to its end and writes one frame; content_size, when
// known, goes into the header and must then be met.
Outcome compress_stream(int input, int output, const CompressSettings& settings,
                        std::optional<std::uint64_t> content_size, const ProgressFunction& progress);

struct DecompressSettings {
    unsigned threads;            // 0: one per usable CPU
    std::uint64_t memory_limit;  // for the blocks in flight; 0: none
    const frame::Dictionary* dictionary;  // null: none
};

// The tool's words for a file that needs a dictionary (Fault::dictionary_needed)
// or another one (Fault::dictionary_mismatch); null for other faults.
const char* dictionary_fault_message(frame::Fault fault);

// Decodes every frame of the input to output, or only checks them when
// output is -1.
Outcome decompress_stream(int input, int output, const DecompressSettings& settings,
                          const ProgressFunction& progress);

// Told about each frame and block as list_stream reads them.
class ListObserver {
public:
    virtual ~ListObserver() = default;
    // number counts from 1; offset is of the frame's first byte.
    virtual void frame_started(std::uint64_t number, std::uint64_t offset, const frame::FrameHeader& header) = 0;
    virtual void block_listed(const frame::BlockInfo& block) = 0;
    virtual void skippable_listed(const frame::SkippableInfo& skippable) = 0;
    // end is the offset just past the frame.
    virtual void frame_ended(std::uint64_t number, std::uint64_t end, std::uint64_t checksum) = 0;
};

// Walks the frames without decoding, checking their structure; tells
// observer, when there is one, what it reads as it goes.
Outcome list_stream(int input, ListObserver* observer);

}  // namespace zeltra::cli

// Reads the structure of .zlt frames from a source and checks every field
// that can be checked without decoding: magic, version, flags, block sizes,
// the order of full and short blocks, the content size and the checksum.
// Every fault is a FrameError with the reason the tool prints.
#pragma once

#include <cstdint>
#include <string>

#include "frame/buffer.h"
#include "frame/byte_stream.h"
#include "frame/frame_format.h"

namespace zeltra::frame {

struct BlockEntry {
    std::uint64_t number = 0;  // counted from 1 over the whole input
    std::uint64_t offset = 0;  // of the block's prefix in the input
    bool raw = false;
    std::uint32_t stored_size = 0;
    std::uint32_t content_size = 0;
};

// The reason given for a block that cannot be right.
std::string damaged_block(const BlockEntry& block);

class FrameParser {
public:
    explicit FrameParser(ByteSource& input) : input_(input) {}

    // Reads the header of the next frame. Returns false at the end of the
    // input when at least one frame has been read.
    bool begin_frame();
    const FrameHeader& header() const { return header_; }

    // Reads the next block prefix; false at the end mark.
    bool next_block(BlockEntry& block);
    // Reads the payload of the block from next_block into payload and
    // completes its content_size.
    void read_payload(BlockEntry& block, Buffer& payload);
    // Passes over the payload, reading no more than a compressed block's
    // header, and completes its content_size.
    void skip_payload(BlockEntry& block);

    // Reads the checksum after the end mark and checks the content size the
    // header gave; the caller compares stored_checksum() with the content.
    void end_frame();
    // The checksum of the frame last ended.
    std::uint64_t stored_checksum() const { return stored_checksum_; }

    std::uint64_t offset() const { return offset_; }
    std::uint64_t frame_count() const { return frames_; }

private:
    void read_exact(std::uint8_t* buffer, std::size_t size);
    void account_content(BlockEntry& block, const std::uint8_t* payload);

    ByteSource& input_;
    FrameHeader header_;
    std::uint64_t offset_ = 0;
    std::uint64_t frames_ = 0;
    std::uint64_t blocks_ = 0;
    std::uint64_t frame_content_ = 0;
    bool short_block_seen_ = false;
    std::uint64_t stored_checksum_ = 0;
};

}  // namespace zeltra::frame

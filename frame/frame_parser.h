// Follows a stream of .zlt frames as it arrives, in pieces of any size, and
// checks every field that can be checked without decoding: magic, version,
// flags, block sizes and the limit on them, the order of full and short
// blocks, the content size. It keeps the fixed-size fields it is given and
// passes each block's payload on to its caller; it allocates nothing, starts
// no thread and throws nothing.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "frame/frame_fault.h"
#include "frame/frame_format.h"

namespace zeltra::frame {

struct BlockInfo {
    uint64_t number = 0;  // counted from 1 over the whole stream
    uint64_t offset = 0;  // of the block's prefix in the stream
    bool raw = false;
    uint32_t stored_size = 0;
    uint32_t content_size = 0;  // once finish_block has accepted the block
};

class FrameParser {
public:
    enum class Step : uint8_t { need_input, header, block, payload, frame_end, fault };

    // Frames whose block size is above max_block_size are refused.
    explicit FrameParser(uint32_t max_block_size = kMaxBlockSize) : max_block_size_(max_block_size) {}

    // Takes bytes from data up to the end of the next field, or those of them
    // that belong to the current block's payload, and sets *used to their
    // number. The step says what they completed:
    // - need_input: all size bytes were taken and the field goes on;
    // - header: a frame's header (header());
    // - block: a block's prefix (block()); its payload comes next;
    // - payload: the *used bytes at data are payload of block(); after its
    //   last byte (payload_left() == 0) the caller hands the payload's first
    //   bytes to finish_block before it reads on;
    // - frame_end: the end mark and the checksum (stored_checksum()); the
    //   content size is checked;
    // - fault: the stream is wrong (fault()), and stays so.
    Step read(const uint8_t* data, size_t size, size_t* used);

    // Passes over n <= payload_left() bytes of payload without showing them.
    void skip_payload(uint64_t n) {
        payload_left_ -= n;
        offset_ += n;
    }

    // Accepts the block whose payload has been read or skipped. head holds
    // the payload's first bytes: of a ZELTRA block at least its header, whose
    // uncompressed size becomes the block's content size.
    Fault finish_block(const uint8_t* head);

    // The input has ended: none when that is after a frame's end, or the
    // fault that a cut stream is.
    Fault finish_input();

    const FrameHeader& header() const { return header_; }
    const BlockInfo& block() const { return block_; }
    uint64_t payload_left() const { return payload_left_; }
    uint64_t stored_checksum() const { return stored_checksum_; }
    // The bytes the current field still needs (at least 1), for a caller
    // that wants to read no further than that.
    uint64_t wanted() const;

    Fault fault() const { return fault_; }
    // The version or block size that the fault is about.
    uint32_t fault_value() const { return fault_value_; }

    uint64_t offset() const { return offset_; }
    uint64_t frames_done() const { return frames_done_; }
    uint64_t blocks() const { return blocks_; }
    bool between_frames() const { return field_ == Field::header && field_size_ == 0; }

private:
    enum class Field : uint8_t { header, content_size, prefix, payload, block_end, checksum };

    Step fail(Fault fault, uint32_t value = 0);
    Fault refuse(Fault fault);
    void expect(Field field, size_t size);
    Step take_field(const uint8_t* data, size_t size, size_t* used);
    Step parse_field();
    Step parse_header();
    Step parse_prefix();

    uint32_t max_block_size_;
    Field field_ = Field::header;
    uint8_t field_bytes_[kMaxHeaderSize] = {};
    size_t field_size_ = 0;  // bytes of the field held so far
    size_t field_want_ = kHeaderBaseSize;
    uint64_t payload_left_ = 0;

    FrameHeader header_;
    BlockInfo block_;
    uint64_t frame_content_ = 0;
    bool short_block_seen_ = false;
    uint64_t stored_checksum_ = 0;

    uint64_t offset_ = 0;
    uint64_t frames_done_ = 0;
    uint64_t blocks_ = 0;
    Fault fault_ = Fault::none;
    uint32_t fault_value_ = 0;
};

}  // namespace zeltra::frame

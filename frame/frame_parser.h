// Follows a stream of .zlt frames as it arrives, in pieces of any size, and
// checks every field that can be checked without decoding: magic, version,
// flags, block sizes and the limit on them, the order of full and short
// blocks, the content size. It keeps the fixed-size fields it is given and
// passes each block's payload on to its caller; skippable frames it passes
// over as their bytes come. It allocates nothing, starts no thread and
// throws nothing.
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
    // A compact frame's ZELTRA block, stored without its 10-byte header:
    // "KW", the frame's content size and checksum 0 go before it.
    bool headless = false;
    uint32_t stored_size = 0;
    uint32_t content_size = 0;  // once finish_block has accepted the block
};

struct SkippableInfo {
    uint64_t offset = 0;  // of the skippable frame's magic in the stream
    unsigned variant = 0;
    uint32_t size = 0;  // of its data
};

class FrameParser {
public:
    enum class Step : uint8_t { need_input, header, block, payload, frame_end, fault, skippable };

    // Frames whose block size is above max_block_size are refused; so are
    // compact frames unless the caller takes them (compact_frames), whose
    // one block may be headless, and whose checksum follows the block.
    explicit FrameParser(uint32_t max_block_size = kMaxBlockSize, bool compact_frames = false)
        : max_block_size_(max_block_size), compact_frames_(compact_frames) {}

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
    // - skippable: a skippable frame's magic and length (skippable()); its
    //   data is taken and dropped by the next reads, as need_input, or
    //   passed over with skip_skippable;
    // - fault: the stream is wrong (fault()), and stays so.
    Step read(const uint8_t* data, size_t size, size_t* used);

    // Passes over n <= payload_left() bytes of payload without showing them.
    void skip_payload(uint64_t n) {
        payload_left_ -= n;
        offset_ += n;
    }

    // Passes over n <= skippable_left() bytes of a skippable frame's data.
    void skip_skippable(uint64_t n);

    // Accepts the block whose payload has been read or skipped. head holds
    // the payload's first bytes: of a ZELTRA block at least its header, whose
    // uncompressed size becomes the block's content size.
    Fault finish_block(const uint8_t* head);

    // The input has ended: none when that is after a frame's end, or the
    // fault that a cut stream is.
    Fault finish_input();

    const FrameHeader& header() const { return header_; }
    const BlockInfo& block() const { return block_; }
    const SkippableInfo& skippable() const { return skippable_; }
    uint64_t payload_left() const { return payload_left_; }
    uint64_t skippable_left() const { return field_ == Field::skippable_data ? skippable_left_ : 0; }
    uint64_t stored_checksum() const { return stored_checksum_; }
    // The bytes the current field still needs (at least 1), for a caller
    // that wants to read no further than that; 0 where the next read makes
    // its step without taking any (a compact frame's block, after its
    // header).
    uint64_t wanted() const;

    Fault fault() const { return fault_; }
    // The version or block size that the fault is about.
    uint32_t fault_value() const { return fault_value_; }

    uint64_t offset() const { return offset_; }
    uint64_t frames_done() const { return frames_done_; }
    uint64_t skippable_frames() const { return skippable_frames_; }
    uint64_t blocks() const { return blocks_; }
    bool between_frames() const { return field_ == Field::magic && field_size_ == 0; }
    // Between frames, after at least one frame or skippable frame: where a
    // stream may end.
    bool at_stream_end() const { return between_frames() && frames_done_ + skippable_frames_ > 0; }

private:
    enum class Field : uint8_t {
        magic,
        header,
        header_rest,  // the content size and the dictionary's id, as flagged
        compact_block,  // none: a compact frame's block starts here
        prefix,
        payload,
        block_end,
        checksum,
        skippable_size,
        skippable_data,
    };

    Step fail(Fault fault, uint32_t value = 0);
    Fault refuse(Fault fault);
    void expect(Field field, size_t size);
    Step take_field(const uint8_t* data, size_t size, size_t* used);
    Step parse_field();
    bool magic_byte_fits(size_t at, uint8_t byte) const;
    Step parse_magic();
    Step parse_header();
    Step parse_skippable_size();
    Step parse_prefix();
    Step parse_compact_header(uint8_t flags);
    Step parse_compact_block();
    void expect_blocks();

    uint32_t max_block_size_;
    bool compact_frames_;
    Field field_ = Field::magic;
    uint8_t field_bytes_[kMaxHeaderSize] = {};
    size_t field_size_ = 0;  // bytes of the field held so far
    size_t field_want_ = kMagicSize;
    uint64_t payload_left_ = 0;
    uint64_t skippable_left_ = 0;
    SkippableInfo skippable_;

    FrameHeader header_;
    BlockInfo block_;
    uint64_t frame_content_ = 0;
    bool short_block_seen_ = false;
    uint64_t stored_checksum_ = 0;

    uint64_t offset_ = 0;
    uint64_t frames_done_ = 0;
    uint64_t skippable_frames_ = 0;
    uint64_t blocks_ = 0;
    Fault fault_ = Fault::none;
    uint32_t fault_value_ = 0;
};

// Reads the size bytes at data up to the end of the first frame's header,
// passing over the skippable frames before it, and sets *used to the bytes
// read. Returns header, fault, or need_input when the bytes end first.
FrameParser::Step read_first_header(FrameParser& parser, const uint8_t* data, size_t size, size_t* used);

}  // namespace zeltra::frame

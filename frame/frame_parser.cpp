/*
 * Walks a stream of frames as a state machine: field_ names what the next byte belongs to, and a
 * fixed-size field gathers in field_bytes_ until field_want_ bytes are there, so input may be cut
 * anywhere. read() returns a step when the caller has something to act on, such as a header, a
 * block or a piece of payload. Once a block's payload has passed, finish_block() must be called
 * before read() will go on, and finish_input() judges whether the stream may stop where it is.
 * Payload bytes are not kept or decoded here.
 */
#include "frame/frame_parser.h"

#include "codec/zeltra.h"
#include "frame/little_endian.h"

namespace zeltra::frame {

// The fault sticks: read(), finish_block() and finish_input() report it from then on before
// looking at anything else.
FrameParser::Step FrameParser::fail(Fault fault, uint32_t value) {
    fault_ = fault;
    fault_value_ = value;
    return Step::fault;
}

Fault FrameParser::refuse(Fault fault) {
    fail(fault);
    return fault;
}

// Starts a field in an empty buffer. Where a field continues the one before it, as the header
// continues the magic, field_ and field_want_ are set directly instead, so that field_size_ and
// the bytes already held survive.
void FrameParser::expect(Field field, size_t size) {
    field_ = field;
    field_size_ = 0;
    field_want_ = size;
}

uint64_t FrameParser::wanted() const {
    // This field has size 0, so the next read() returns Step::block even when given no input.
    if (field_ == Field::compact_block) return 0;
    if (field_ == Field::payload) return payload_left_;
    if (field_ == Field::skippable_data) return skippable_left_;
    return field_want_ > field_size_ ? field_want_ - field_size_ : 1;
}

FrameParser::Step FrameParser::read(const uint8_t* data, size_t size, size_t* used) {
    *used = 0;
    if (fault_ != Fault::none) return Step::fault;
    if (field_ == Field::block_end) return fail(Fault::invalid_argument);
    if (field_ == Field::payload) {
        const size_t n = payload_left_ < size ? static_cast<size_t>(payload_left_) : size;
        skip_payload(n);
        *used = n;
        if (payload_left_ == 0) field_ = Field::block_end;
        return n == 0 ? Step::need_input : Step::payload;
    }
    if (field_ == Field::skippable_data) {
        const size_t n = skippable_left_ < size ? static_cast<size_t>(skippable_left_) : size;
        skip_skippable(n);
        *used = n;
        return Step::need_input;
    }
    return take_field(data, size, used);
}

void FrameParser::skip_skippable(uint64_t n) {
    skippable_left_ -= n;
    offset_ += n;
    if (skippable_left_ == 0) expect(Field::magic, kMagicSize);
}

// Whether byte, at offset at of a magic, can still begin a frame or a
// skippable frame, given the bytes before it in field_bytes_.
bool FrameParser::magic_byte_fits(size_t at, uint8_t byte) const {
    if (at == 0) return (byte & 0xF0) == kSkippableMagicHigh;
    if (at < sizeof kMagic - 1) return byte == kMagic[at];
    // The last byte decides: T fits only after 0x89, S after any first byte from 0x80 to 0x8F, so
    // 0x89 followed by ZLS is a skippable frame.
    return (field_bytes_[0] == kMagic[0] && byte == kMagic[at]) || byte == kSkippableMagicTail[at - 1];
}

// Fills the fixed-size field in hand and parses it when complete, going on
// into the next field when that ends in no step of its own.
FrameParser::Step FrameParser::take_field(const uint8_t* data, size_t size, size_t* used) {
    for (;;) {
        const size_t n = field_want_ - field_size_ < size ? field_want_ - field_size_ : size;
        // The magic is checked byte by byte, so that foreign input is refused
        // at its first byte that differs.
        for (size_t i = 0; i < n; ++i) {
            const size_t at = field_size_ + i;
            if (field_ == Field::magic && !magic_byte_fits(at, data[i])) {
                // Before any frame has ended the input is foreign; after one it is trailing data.
                // The refused piece is not added to used or offset_, not even its bytes that
                // fitted.
                return fail(frames_done_ + skippable_frames_ == 0 ? Fault::not_a_frame : Fault::trailing_data);
            }
            field_bytes_[at] = data[i];
        }
        field_size_ += n;
        offset_ += n;
        *used += n;
        data += n;
        size -= n;
        if (field_size_ < field_want_) return Step::need_input;
        const Step step = parse_field();
        if (step != Step::need_input) return step;
    }
}

FrameParser::Step FrameParser::parse_field() {
    switch (field_) {
    case Field::magic:
        return parse_magic();
    case Field::header:
        return parse_header();
    case Field::skippable_size:
        return parse_skippable_size();
    case Field::header_rest: {
        // With both flags the content size is at 10 and the dictionary's id at 18, 22 bytes in
        // all. A compact header already has its content size, so its id is at 10.
        size_t at = kHeaderBaseSize;
        if (header_.has_content_size && !header_.compact) {
            header_.content_size = load_le64(field_bytes_ + at);
            at += kContentSizeFieldSize;
        }
        if (header_.has_dictionary) header_.dictionary_id = load_le32(field_bytes_ + at);
        expect_blocks();
        return Step::header;
    }
    case Field::compact_block:
        return parse_compact_block();
    case Field::prefix:
        return parse_prefix();
    case Field::checksum:
        stored_checksum_ = load_le64(field_bytes_);
        // Too much content was refused in finish_block(), so this catches a frame that ended
        // short. The checksum is only stored here, not compared.
        if (header_.has_content_size && frame_content_ != header_.content_size) {
            return fail(Fault::content_size_mismatch);
        }
        ++frames_done_;
        expect(Field::magic, kMagicSize);
        return Step::frame_end;
    default:
        return fail(Fault::invalid_argument);
    }
}

// The rest of the header goes on in the same buffer, after the magic.
FrameParser::Step FrameParser::parse_magic() {
    if (field_bytes_[sizeof kMagic - 1] == kMagic[sizeof kMagic - 1] && field_bytes_[0] == kMagic[0]) {
        field_ = Field::header;
        field_want_ = kHeaderBaseSize;
    } else {
        field_ = Field::skippable_size;
        field_want_ = kSkippableHeaderSize;
    }
    return Step::need_input;
}

// The data's length is only counted down as its bytes pass, never held.
FrameParser::Step FrameParser::parse_skippable_size() {
    skippable_ = SkippableInfo{offset_ - kSkippableHeaderSize, field_bytes_[0] & 0x0Fu,
                               load_le32(field_bytes_ + kMagicSize)};
    ++skippable_frames_;
    skippable_left_ = skippable_.size;
    // With no data to pass, the stream may end right here: finish_input() accepts the magic field
    // but not skippable_data.
    if (skippable_left_ == 0) {
        expect(Field::magic, kMagicSize);
    } else {
        field_ = Field::skippable_data;
    }
    return Step::skippable;
}

FrameParser::Step FrameParser::parse_header() {
    const uint8_t version = field_bytes_[4];
    const uint8_t flags = field_bytes_[5];
    const uint32_t block_size = load_le32(field_bytes_ + 6);
    if (version != kVersion) return fail(Fault::unsupported_version, version);
    // Without compact_frames_, or with the content size flag also set, the compact flag falls
    // through to the check below and is refused as unknown, since kKnownFlags leaves it out.
    if ((flags & kFlagCompact) != 0 && compact_frames_ && (flags & kFlagContentSize) == 0) {
        return parse_compact_header(flags);
    }
    if ((flags & ~kKnownFlags) != 0) return fail(Fault::unknown_flags, flags);
    if (!is_valid_block_size(block_size)) return fail(Fault::invalid_block_size, block_size);
    if (block_size > max_block_size_) return fail(Fault::block_size_above_limit, block_size);
    header_ = FrameHeader{};
    header_.block_size = block_size;
    header_.has_content_size = (flags & kFlagContentSize) != 0;
    header_.has_dictionary = (flags & kFlagDictionary) != 0;
    frame_content_ = 0;
    short_block_seen_ = false;
    if (header_size(flags) > kHeaderBaseSize) {
        // The flagged fields go on in the same buffer, after the base.
        field_ = Field::header_rest;
        field_want_ = header_size(flags);
        return Step::need_input;
    }
    expect_blocks();
    return Step::header;
}

// A compact frame's sizes stand where the block size does otherwise: its
// content size, then its one block's stored length, which equals the
// content size for a raw block and is shorter for a headless ZELTRA block.
FrameParser::Step FrameParser::parse_compact_header(uint8_t flags) {
    if ((flags & ~(kFlagCompact | kFlagDictionary)) != 0) return fail(Fault::unknown_flags, flags);
    const uint32_t content = load_le16(field_bytes_ + 6);
    const uint32_t stored = load_le16(field_bytes_ + 8);
    // With content 300, stored 300 is a raw block and 120 a headless one, while 301 or 0 is
    // damaged.
    if (stored > content || (stored == 0) != (content == 0)) return fail(Fault::damaged_block);
    header_ = FrameHeader{};
    header_.block_size = kMinBlockSize;
    header_.has_content_size = true;
    header_.content_size = content;
    header_.has_dictionary = (flags & kFlagDictionary) != 0;
    header_.compact = true;
    header_.compact_stored = stored;
    frame_content_ = 0;
    short_block_seen_ = false;
    if (header_.has_dictionary) {
        field_ = Field::header_rest;
        field_want_ = header_size(flags);
        return Step::need_input;
    }
    expect_blocks();
    return Step::header;
}

// After a header: the first block's prefix, or a compact frame's block (its
// checksum when it is empty).
void FrameParser::expect_blocks() {
    if (!header_.compact) {
        expect(Field::prefix, kBlockPrefixSize);
    } else if (header_.content_size == 0) {
        expect(Field::checksum, kChecksumSize);
    } else {
        expect(Field::compact_block, 0);
    }
}

// Fills the same BlockInfo as parse_prefix(), but from the header alone. The payload stands at
// block_.offset + 4 in both forms: for a frame at 0 without a dictionary, the offset is 6 and the
// payload starts at 10.
FrameParser::Step FrameParser::parse_compact_block() {
    ++blocks_;
    block_ = BlockInfo{};
    block_.number = blocks_;
    // Where its prefix would stand.
    block_.offset = offset_ - kBlockPrefixSize;
    block_.stored_size = header_.compact_stored;
    block_.raw = block_.stored_size == header_.content_size;
    block_.headless = !block_.raw;
    field_ = Field::payload;
    payload_left_ = block_.stored_size;
    return Step::block;
}

FrameParser::Step FrameParser::parse_prefix() {
    const uint32_t value = load_le32(field_bytes_);
    // The end mark is tested first, so that it may follow a short block, which no other prefix
    // may.
    if (value == kEndMark) {
        expect(Field::checksum, kChecksumSize);
        return Step::need_input;
    }
    ++blocks_;
    block_ = BlockInfo{};
    block_.number = blocks_;
    block_.offset = offset_ - kBlockPrefixSize;
    block_.raw = (value & kRawBlockFlag) != 0;
    block_.stored_size = value & ~kRawBlockFlag;
    // Only the last block of a frame may be short, and none is empty.
    const bool too_small = block_.stored_size < (block_.raw ? 1u : uint32_t{ZELTRA_BLOCK_HEADER_SIZE});
    if (too_small || block_.stored_size > header_.block_size || short_block_seen_) {
        return fail(Fault::damaged_block);
    }
    field_ = Field::payload;
    payload_left_ = block_.stored_size;
    return Step::block;
}

Fault FrameParser::finish_block(const uint8_t* head) {
    if (fault_ != Fault::none) return fault_;
    if (field_ != Field::block_end && !(field_ == Field::payload && payload_left_ == 0)) {
        return refuse(Fault::invalid_argument);
    }
    if (block_.raw) {
        block_.content_size = block_.stored_size;
    } else if (block_.headless) {
        block_.content_size = static_cast<uint32_t>(header_.content_size);
    } else {
        // head is read only for this kind of block and must hold its ZELTRA header; parse_prefix()
        // has refused a stored size too small for one.
        block_.content_size = zeltra_get_uncompressed_size(head);
        if (block_.content_size == 0 || block_.content_size > header_.block_size) {
            return refuse(Fault::damaged_block);
        }
    }
    // With 65536-byte blocks, content of 70000 comes as 65536 then 4464; the second sets the flag,
    // so that only the end mark may follow.
    short_block_seen_ = block_.content_size < header_.block_size;
    frame_content_ += block_.content_size;
    // Refused as soon as the sum passes the declared size; a sum that stays too small shows only
    // when the checksum field is parsed.
    if (header_.has_content_size && frame_content_ > header_.content_size) {
        return refuse(Fault::content_size_mismatch);
    }
    if (header_.compact) {
        expect(Field::checksum, kChecksumSize);
    } else {
        expect(Field::prefix, kBlockPrefixSize);
    }
    return Fault::none;
}

Fault FrameParser::finish_input() {
    if (fault_ != Fault::none) return fault_;
    if (field_ == Field::magic) {
        if (frames_done_ + skippable_frames_ == 0) return refuse(Fault::not_a_frame);
        // A stream may end between frames, with no byte of a next magic taken. Even one byte that
        // magic_byte_fits() let through counts as trailing data.
        return field_size_ > 0 ? refuse(Fault::trailing_data) : Fault::none;
    }
    return refuse(Fault::unexpected_end);
}

FrameParser::Step read_first_header(FrameParser& parser, const uint8_t* data, size_t size, size_t* used) {
    *used = 0;
    for (;;) {
        size_t n = 0;
        const FrameParser::Step step = parser.read(data + *used, size - *used, &n);
        *used += n;
        if (step == FrameParser::Step::header || step == FrameParser::Step::fault) return step;
        // Skippable frames in front are passed over and count in used. need_input alone does not
        // stop the loop, because read() also returns it when a skippable frame's data ends with
        // input left.
        if (step == FrameParser::Step::need_input && *used == size) return step;
    }
}

}  // namespace zeltra::frame

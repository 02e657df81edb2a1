#include "frame/frame_parser.h"

#include <cstring>

#include "codec/zeltra.h"
#include "frame/frame_error.h"
#include "frame/little_endian.h"

namespace zeltra::frame {

std::string damaged_block(const BlockEntry& block) {
    return "damaged block " + std::to_string(block.number) + " at byte " + std::to_string(block.offset);
}

void FrameParser::read_exact(std::uint8_t* buffer, std::size_t size) {
    const std::size_t got = input_.read(buffer, size);
    offset_ += got;
    if (got < size) throw FrameError("unexpected end of file");
}

bool FrameParser::begin_frame() {
    std::uint8_t magic[sizeof kMagic];
    const std::size_t got = input_.read(magic, sizeof magic);
    offset_ += got;
    if (got == 0 && frames_ > 0) return false;
    if (got < sizeof magic || std::memcmp(magic, kMagic, sizeof magic) != 0) {
        throw FrameError(frames_ == 0 ? "not a zeltra file" : "trailing data after the end of the frame");
    }
    std::uint8_t fields[kMaxHeaderSize - sizeof kMagic];
    read_exact(fields, kHeaderBaseSize - sizeof kMagic);
    if (fields[0] != kVersion) throw FrameError("unsupported format version " + std::to_string(fields[0]));
    const std::uint8_t flags = fields[1];
    if ((flags & ~kKnownFlags) != 0) throw FrameError("unknown format flags");
    header_.block_size = load_le32(fields + 2);
    if (header_.block_size < kMinBlockSize || header_.block_size > kMaxBlockSize) {
        throw FrameError("invalid block size " + std::to_string(header_.block_size));
    }
    header_.content_size.reset();
    if (flags & kFlagContentSize) {
        std::uint8_t size[kContentSizeFieldSize];
        read_exact(size, sizeof size);
        header_.content_size = load_le64(size);
    }
    ++frames_;
    frame_content_ = 0;
    short_block_seen_ = false;
    return true;
}

bool FrameParser::next_block(BlockEntry& block) {
    block = BlockEntry{};
    block.number = blocks_ + 1;
    block.offset = offset_;
    std::uint8_t prefix[kBlockPrefixSize];
    read_exact(prefix, sizeof prefix);
    const std::uint32_t value = load_le32(prefix);
    if (value == kEndMark) return false;
    ++blocks_;
    block.raw = (value & kRawBlockFlag) != 0;
    block.stored_size = value & ~kRawBlockFlag;
    // Only the last block of a frame may be short, and none is empty.
    const bool too_small = block.stored_size < (block.raw ? 1 : kBlockHeaderSize);
    if (too_small || block.stored_size > header_.block_size || short_block_seen_) {
        throw FrameError(damaged_block(block));
    }
    return true;
}

void FrameParser::account_content(BlockEntry& block, const std::uint8_t* payload) {
    if (block.raw) {
        block.content_size = block.stored_size;
    } else {
        block.content_size = get_uncompressed_size(payload);
        if (block.content_size == 0 || block.content_size > header_.block_size) {
            throw FrameError(damaged_block(block));
        }
    }
    short_block_seen_ = block.content_size < header_.block_size;
    frame_content_ += block.content_size;
    if (header_.content_size && frame_content_ > *header_.content_size) throw FrameError("content size mismatch");
}

void FrameParser::read_payload(BlockEntry& block, Buffer& payload) {
    payload.reserve(block.stored_size);
    read_exact(payload.data(), block.stored_size);
    account_content(block, payload.data());
}

void FrameParser::skip_payload(BlockEntry& block) {
    std::uint8_t head[kBlockHeaderSize];
    const std::uint32_t head_size = block.raw ? 0 : kBlockHeaderSize;
    read_exact(head, head_size);
    const std::uint64_t rest = block.stored_size - head_size;
    const std::uint64_t skipped = input_.skip(rest);
    offset_ += skipped;
    if (skipped < rest) throw FrameError("unexpected end of file");
    account_content(block, head);
}

void FrameParser::end_frame() {
    std::uint8_t checksum[kChecksumSize];
    read_exact(checksum, sizeof checksum);
    stored_checksum_ = load_le64(checksum);
    if (header_.content_size && frame_content_ != *header_.content_size) throw FrameError("content size mismatch");
}

}  // namespace zeltra::frame

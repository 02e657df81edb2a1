#include "frame/block_index.h"

#include <string.h>

#include <algorithm>

#include "codec/zeltra.h"
#include "frame/block_codec.h"
#include "frame/frame_parser.h"
#include "frame/little_endian.h"

namespace zeltra::frame {
namespace {

// The bytes a ZELTRA block's header holds, its uncompressed size among them.
constexpr size_t kBlockHeadSize = 10;
// What the walk reads at once of the fields between payloads.
constexpr size_t kWalkWindow = 64u << 10;

}  // namespace

Fault BlockIndex::fetch(uint8_t* dst, size_t size, uint64_t offset) const {
    if (offset > source_size_ || size > source_size_ - offset) return Fault::unexpected_end;
    return read_(opaque_, dst, size, offset) == size ? Fault::none : Fault::system_error;
}

Fault BlockIndex::load(zeltra_read_callback read, void* opaque, uint64_t source_size) {
    read_ = read;
    opaque_ = opaque;
    source_size_ = source_size;
    blocks_decoded_ = 0;
    failed_walk_ = Fault::none;
    if (load_table()) return Fault::none;
    return walk();
}

// The table's entries, once they have proven sound; a table that is not
// there or is damaged leaves the walk to do the work.
bool BlockIndex::load_table() {
    from_table_ = false;
    table_size_ = 0;
    uint8_t footer[kSeekFooterSize];
    if (source_size_ < sizeof footer || fetch(footer, sizeof footer, source_size_ - sizeof footer) != Fault::none) {
        return false;
    }
    const uint64_t start = seek_table_start(footer, source_size_);
    if (start == 0) return false;
    // The footer's count is proven by the bytes before it: start > 0.
    std::vector<uint8_t> table(static_cast<size_t>(source_size_ - start));
    std::vector<SeekEntry> entries;
    if (fetch(table.data(), table.size(), start) != Fault::none ||
        !decode_seek_table(table.data(), table.size(), start, entries)) {
        return false;
    }
    blocks_.clear();
    uint64_t offset = 0;
    uint64_t content_offset = 0;
    for (const SeekEntry& entry : entries) {
        if (entry.content != 0) {
            blocks_.push_back({offset, content_offset, entry.stored, entry.content});
            content_offset += entry.content;
        }
        offset += entry.stored;
    }
    from_table_ = true;
    table_size_ = table.size();
    return true;
}

// Follows the stream's fields with the parser, reading each compressed
// block's header but skipping its payload.
Fault BlockIndex::walk() {
    from_table_ = false;
    table_size_ = 0;
    blocks_.clear();
    FrameParser parser;
    std::vector<uint8_t> window(static_cast<size_t>(std::min<uint64_t>(kWalkWindow, source_size_)));
    uint64_t window_start = 0;
    size_t window_size = 0;
    uint64_t at = 0;
    uint64_t content_offset = 0;
    for (;;) {
        if (at == source_size_) return parser.finish_input();
        if (at < window_start || at >= window_start + window_size) {
            window_start = at;
            window_size = static_cast<size_t>(std::min<uint64_t>(window.size(), source_size_ - at));
            const Fault fault = fetch(window.data(), window_size, at);
            if (fault != Fault::none) return fault;
        }
        size_t used = 0;
        const FrameParser::Step step =
            parser.read(window.data() + (at - window_start), static_cast<size_t>(window_start + window_size - at), &used);
        at += used;
        if (step == FrameParser::Step::fault) return parser.fault();
        if (step == FrameParser::Step::skippable) {
            const uint64_t skip = std::min(parser.skippable_left(), source_size_ - at);
            parser.skip_skippable(skip);
            at += skip;
        } else if (step == FrameParser::Step::block) {
            const BlockInfo& block = parser.block();
            if (block.stored_size > source_size_ - at) return Fault::unexpected_end;
            uint8_t head[kBlockHeadSize] = {};
            if (!block.raw) {
                const Fault fault = fetch(head, sizeof head, at);
                if (fault != Fault::none) return fault;
            }
            parser.skip_payload(block.stored_size);
            at += block.stored_size;
            const Fault fault = parser.finish_block(head);
            if (fault != Fault::none) return fault;
            const uint32_t content = parser.block().content_size;
            blocks_.push_back({block.offset, content_offset, block.stored_size + uint32_t{kBlockPrefixSize}, content});
            content_offset += content;
        }
    }
}

uint64_t BlockIndex::content_size() const {
    return blocks_.empty() ? 0 : blocks_.back().content_offset + blocks_.back().content;
}

// Decodes a block into content_. *lies is set when the bytes at the block's
// offset are not the block its index entry describes.
Fault BlockIndex::decode(const IndexedBlock& block, bool* lies) {
    *lies = true;
    stored_.reserve(block.stored);
    const Fault fault = fetch(stored_.data(), block.stored, block.offset);
    if (fault == Fault::unexpected_end) return fault;
    if (fault != Fault::none) {
        *lies = false;
        return fault;
    }
    const uint32_t prefix = load_le32(stored_.data());
    const uint32_t payload_size = prefix & ~kRawBlockFlag;
    const uint8_t* const payload = stored_.data() + kBlockPrefixSize;
    if (payload_size != block.stored - kBlockPrefixSize) return Fault::damaged_block;
    const bool raw = (prefix & kRawBlockFlag) != 0;
    if (raw ? payload_size != block.content
            : payload_size < kBlockHeadSize || zeltra_get_uncompressed_size(payload) != block.content) {
        return Fault::damaged_block;
    }
    *lies = false;
    ++blocks_decoded_;
    if (raw) {
        content_.reserve(block.content);
        memcpy(content_.data(), payload, block.content);
        return Fault::none;
    }
    return decode_block(payload, payload_size, content_, block.content) ? Fault::none : Fault::damaged_block;
}

Fault BlockIndex::read_range(uint8_t* dst, size_t size, uint64_t offset, size_t* written) {
    *written = 0;
    if (failed_walk_ != Fault::none) return failed_walk_;
    const uint64_t end = content_size();
    if (offset >= end || size == 0) return Fault::none;
    const uint64_t last = std::min<uint64_t>(end, offset + std::min<uint64_t>(size, end - offset));
    auto block = std::upper_bound(blocks_.begin(), blocks_.end(), offset,
                                  [](uint64_t at, const IndexedBlock& b) { return at < b.content_offset; }) - 1;
    uint64_t at = offset;
    while (at < last) {
        bool lies = false;
        Fault fault = decode(*block, &lies);
        if (lies && from_table_) {
            // The table does not describe the stream: the walk does.
            failed_walk_ = walk();
            if (failed_walk_ != Fault::none) return failed_walk_;
            return read_range(dst, size, offset, written);
        }
        if (fault != Fault::none) return fault;
        const uint64_t from = at - block->content_offset;
        const size_t n = static_cast<size_t>(std::min<uint64_t>(block->content - from, last - at));
        memcpy(dst + *written, content_.data() + from, n);
        *written += n;
        at += n;
        ++block;
    }
    return Fault::none;
}

}  // namespace zeltra::frame

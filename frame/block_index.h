// Where each block of a .zlt stream lies, in the file and in the content:
// from its seek table when that is present and sound, else from a walk over
// the headers and block prefixes (no decoding). Reads a range of the
// content by decoding only the blocks that cover it, one after another.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "frame/buffer.h"
#include "frame/frame_fault.h"
#include "frame/seek_table.h"
#include "frame/zeltra_frame.h"

namespace zeltra::frame {

struct IndexedBlock {
    uint64_t offset = 0;          // of its prefix in the source
    uint64_t content_offset = 0;  // of its first content byte
    uint32_t stored = 0;          // its prefix and payload
    uint32_t content = 0;
};

class BlockIndex {
public:
    // Indexes the source_size bytes that read gives.
    Fault load(zeltra_read_callback read, void* opaque, uint64_t source_size);

    // Writes up to size content bytes from offset to dst; *written says how
    // many (fewer at the content's end).
    Fault read_range(uint8_t* dst, size_t size, uint64_t offset, size_t* written);

    uint64_t content_size() const;
    const std::vector<IndexedBlock>& blocks() const { return blocks_; }
    bool from_table() const { return from_table_; }
    uint64_t table_size() const { return table_size_; }
    uint64_t blocks_decoded() const { return blocks_decoded_; }

private:
    Fault fetch(uint8_t* dst, size_t size, uint64_t offset) const;
    bool load_table();
    Fault walk();
    Fault decode(const IndexedBlock& block, bool* lies);

    zeltra_read_callback read_ = nullptr;
    void* opaque_ = nullptr;
    uint64_t source_size_ = 0;
    std::vector<IndexedBlock> blocks_;
    bool from_table_ = false;
    uint64_t table_size_ = 0;
    uint64_t blocks_decoded_ = 0;
    // The fault of the walk that a lying table led to: the index is empty.
    Fault failed_walk_ = Fault::none;
    Buffer stored_;
    Buffer content_;
};

}  // namespace zeltra::frame

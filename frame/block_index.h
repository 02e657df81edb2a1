// Where each block of a .zlt stream lies, in the file and in the content:
// from its seek table when that is present and sound, else from a walk over
// the headers and block prefixes (no decoding). Reads a range of the
// content by decoding only the blocks that cover it, on a pool of threads
// when it covers several; the source is read on the caller's thread alone.
// The block that a read ends inside of is kept, so that reads one after
// another decode each block once. Blocks of frames made with a dictionary
// decode with the one set, once its id matches theirs; a compact frame's one
// block is checked by the frame's checksum before any of it is written.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <vector>

#include "frame/buffer.h"
#include "frame/dictionary.h"
#include "frame/frame_fault.h"
#include "frame/frame_parser.h"
#include "frame/ordered_workers.h"
#include "frame/seek_table.h"
#include "frame/zeltra_frame.h"

namespace zeltra::frame {

struct IndexedBlock {
    // Of its prefix in the source; of its payload in a compact frame, which
    // has no prefix and whose checksum follows the payload.
    uint64_t offset = 0;
    uint64_t content_offset = 0;  // of its first content byte
    uint32_t stored = 0;          // its prefix and payload; the payload alone when compact
    uint32_t content = 0;
    uint32_t dictionary_id = 0;   // of its frame, when has_dictionary
    bool has_dictionary = false;
    bool compact = false;
    // Listed by a seek table, its frame's header not read yet: its
    // dictionary is not known.
    bool frame_unread = false;
};

class BlockIndex {
public:
    // threads: 0 for one per usable CPU, 1 for none besides the caller.
    void set_threads(unsigned threads);

    // The dictionary for the blocks of frames made with one (null: none).
    void set_dictionary(const Dictionary* dictionary);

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
    // One block of a range: its stored bytes, and its content written to
    // target when the range holds all of it, else kept in content.
    struct Job {
        const IndexedBlock* block = nullptr;
        Buffer stored;
        Buffer content;
        uint8_t* target = nullptr;
        DictionaryView dictionary;
        Fault outcome = Fault::none;
    };
    using Workers = OrderedWorkers<Job>;

    Fault fetch(uint8_t* dst, size_t size, uint64_t offset) const;
    void clear();
    void add(const IndexedBlock& block);
    bool load_table();
    bool read_frame_header(size_t i);
    Fault read_frame_headers(const IndexedBlock* first, const IndexedBlock* last, bool* lies);
    Fault unread_frame_fault(const IndexedBlock& block, bool* lies);
    // Source bytes [start, start + size) held for the parser.
    struct Window {
        std::vector<uint8_t> bytes;
        uint64_t start = 0;
        size_t size = 0;
    };
    Fault fill(Window& window, uint64_t at, uint64_t end) const;
    template <class OnStep>
    Fault follow(FrameParser& parser, uint64_t at, uint64_t end, Window& window, OnStep on_step) const;
    Fault walk();
    Fault check_dictionaries(const IndexedBlock* first, const IndexedBlock* last) const;
    Fault fetch_block(Job& job, bool* lies) const;
    Fault fetch_compact_block(Job& job) const;
    static void decode(Job& job);
    Workers& workers_for(uint64_t blocks);
    Fault read_blocks(uint8_t* dst, uint64_t offset, uint64_t end, bool* lies);

    zeltra_read_callback read_ = nullptr;
    void* opaque_ = nullptr;
    uint64_t source_size_ = 0;
    std::vector<IndexedBlock> blocks_;
    uint64_t largest_ = 0;  // of the blocks' stored and content bytes
    bool from_table_ = false;
    uint64_t table_size_ = 0;
    uint64_t blocks_decoded_ = 0;
    const Dictionary* dictionary_ = nullptr;
    // The fault of the walk that a lying table led to: the index is empty.
    Fault failed_walk_ = Fault::none;
    // The content of the block that the last read ended inside of, for the
    // next read, which often starts there.
    static constexpr size_t kNone = SIZE_MAX;
    Buffer cache_;
    size_t cached_ = kNone;
    unsigned threads_ = 0;
    WorkerPlan plan_{0, 0};
    std::unique_ptr<Workers> workers_;
};

}  // namespace zeltra::frame

// Reads a stream of .zlt frames that arrives in pieces of any size and
// writes their content into output of any size, decoding blocks on a pool
// of threads. A block's bytes are written once it has decoded; each frame's
// content size and XXH64 are checked at its end.
//
// Memory follows what the input proves: a block's payload buffer grows with
// the bytes that arrive, and its content buffer is obtained once the block
// has shown that it makes the size it claims (decode_block). Each block in flight is
// charged what it may come to take (see block_charge), each slot of the
// ring that is not in flight what its buffers still hold (kept for the next
// block, which then finds its memory already in place); blocks wait while
// the total would pass the memory limit, and a block that cannot fit even
// alone is refused.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <memory>

#include "frame/buffer.h"
#include "frame/content_hash.h"
#include "frame/dictionary.h"
#include "frame/frame_parser.h"
#include "frame/ordered_workers.h"
#include "frame/pending_output.h"
#include "frame/stream_status.h"
#include "frame/zeltra_frame.h"

namespace zeltra::frame {

class FrameDecoder {
public:
    // threads: 0 for one per usable CPU, 1 for none besides the caller.
    // memory_limit: bytes for the blocks in flight (0: no limit).
    FrameDecoder(unsigned threads, uint32_t max_block_size, uint64_t memory_limit = kDefaultMemoryLimit);
    ~FrameDecoder();

    static constexpr uint64_t kDefaultMemoryLimit = ZELTRA_DEFAULT_MEMORY_LIMIT;

    // The limit on what the blocks in flight are charged (0: none); for
    // frames whose header comes after the call.
    void set_memory_limit(uint64_t bytes) { memory_limit_ = bytes == 0 ? UINT64_MAX : bytes; }
    uint64_t memory_limit() const { return memory_limit_; }

    // The most that one block of a frame of block_size may take: its payload
    // (with the copy its growth makes) and, when compressed, its content.
    static uint64_t block_charge(const BlockInfo& block, uint32_t block_size);

    // The dictionary for the frames whose header comes after the call (null:
    // none); it must outlive its frames. Frames made without one decode
    // alike with or without it.
    void set_dictionary(const Dictionary* dictionary) { dictionary_ = dictionary; }

    // zeltra_decoder_decompress; in is null once the input has ended.
    StreamStatus decompress(zeltra_out_buffer& out, zeltra_in_buffer* in);

    // zeltra_decoder_reset: a new stream, on the same threads and buffers.
    void reset();

    // What went wrong, with the block's number and offset or the value refused.
    const FaultDetail& fault() const { return fault_; }

    uint64_t frames() const { return parser_.frames_done(); }
    uint64_t blocks() const { return blocks_done_; }
    uint64_t stream_bytes() const { return parser_.offset(); }
    // The checksum of the frame that ended last.
    uint64_t last_checksum() const { return parser_.stored_checksum(); }

private:
    struct Job {
        BlockInfo block;
        const Dictionary* dictionary = nullptr;  // its frame's, when it has one
        Buffer payload;
        Buffer content;
        uint64_t held = 0;  // counted against the limit for this slot
        bool decoded = false;
    };
    using Workers = OrderedWorkers<Job>;

    bool step(zeltra_out_buffer& out, zeltra_in_buffer* in, bool& took_input);
    bool deliver(zeltra_out_buffer& out);
    bool read_input(zeltra_in_buffer& in);
    bool admit_block();
    void submit_filling();
    bool fits_memory(uint64_t bytes) const;
    void settle(Job& job);
    void free_idle_slots();
    bool finish_frame();
    void start_frame();
    FaultDetail dictionary_fault() const;
    static uint32_t payload_end(const BlockInfo& block);
    bool must_wait(const zeltra_in_buffer* in, bool took_input) const;
    StreamStatus fail(const FaultDetail& fault);
    FaultDetail stream_fault() const;

    unsigned threads_;
    uint32_t max_block_size_;
    FrameParser parser_;
    std::unique_ptr<Workers> workers_;
    WorkerPlan plan_{};
    Job* filling_ = nullptr;  // the block whose payload is arriving
    size_t payload_size_ = 0;
    bool admitting_ = false;  // the parser's block() waits for memory
    uint64_t memory_limit_;
    const Dictionary* dictionary_ = nullptr;
    uint64_t charged_ = 0;    // the slots' held memory
    ContentHash hash_;
    // The oldest block's content while it goes out.
    PendingOutput pending_;
    bool delivering_ = false;

    bool frame_ended_ = false;   // its checksum is read; its blocks may still be in flight
    FaultDetail read_fault_;     // found in the input; reported after the blocks before it
    FaultDetail fault_;
    uint64_t blocks_done_ = 0;
};

}  // namespace zeltra::frame

// Writes .zlt frames from content that arrives in pieces of any size, into
// output of any size, compressing their blocks on a pool of threads. A flush
// or an end finishes the frame; the next input starts another with the same
// level and block size. The bytes are the same whatever the threads and the
// cuts.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <optional>
#include <vector>

#include "frame/block_codec.h"
#include "frame/buffer.h"
#include "frame/content_hash.h"
#include "frame/dictionary.h"
#include "frame/frame_format.h"
#include "frame/ordered_workers.h"
#include "frame/pending_output.h"
#include "frame/seek_table.h"
#include "frame/stream_status.h"
#include "frame/zeltra_frame.h"

namespace zeltra::frame {

struct EncoderSettings {
    int level;
    uint32_t block_size;
    unsigned threads;  // 0: one per usable CPU, 1: none besides the caller
    bool has_content_size;  // of the first frame
    uint64_t content_size;
    bool seek_table = false;  // written at each ZELTRA_END
    // Blocks reach back into it, and headers name it; null or empty: none.
    // It must outlive the encoder.
    const Dictionary* dictionary = nullptr;
    // A frame whose content size is known and at most kMaxCompactContent
    // takes the compact form (without a seek table).
    bool compact = false;
};

// Whether the encoder takes the settings.
bool is_valid(const EncoderSettings& settings);

class FrameEncoder {
public:
    // settings must be valid.
    explicit FrameEncoder(const EncoderSettings& settings);

    // zeltra_encoder_compress.
    StreamStatus compress(zeltra_out_buffer& out, zeltra_in_buffer& in, zeltra_end_op op);
    // end says that in holds the last of the content.
    StreamStatus compress(zeltra_out_buffer& out, zeltra_in_buffer& in, bool end) {
        return compress(out, in, end ? ZELTRA_END : ZELTRA_CONTINUE);
    }

    // zeltra_encoder_reset: content_size is that of the next frame, if any.
    void reset(std::optional<uint64_t> content_size);

    uint64_t blocks() const { return blocks_; }

private:
    struct Job {
        Buffer content;
        uint32_t content_size = 0;
        Buffer compressed;
        EncodedBlock encoded{};
    };
    using Workers = OrderedWorkers<Job>;

    static Workers make_workers(const EncoderSettings& settings);

    bool step(zeltra_out_buffer& out, zeltra_in_buffer& in);
    bool write_pending(zeltra_out_buffer& out);
    bool take_input(zeltra_in_buffer& in);
    bool end_frame();
    void record_gap(uint64_t bytes) { gap_ += bytes; }
    void flush_gap();
    void record_block(const Job& job);
    void stage_table();
    void open_frame();
    FrameHeader frame_header() const;
    bool compact_frame() const;
    void stage_compact(const Job* job);
    void finish_frame();
    void submit_filling();
    bool must_wait(const zeltra_in_buffer& in) const;
    uint64_t bytes_to_write() const;
    StreamStatus fail(Fault fault);

    EncoderSettings settings_;  // has_content_size: of the frame to come or in progress
    Workers workers_;
    Job* filling_ = nullptr;  // the job taking input, not yet submitted
    ContentHash hash_;
    uint64_t taken_ = 0;      // content bytes of the frame taken
    uint64_t in_flight_content_ = 0;
    uint64_t blocks_ = 0;

    // The bytes waiting for room in out: the header, a block's prefix then
    // its payload, or the trailer.
    uint8_t field_[kMaxHeaderSize] = {};
    std::vector<uint8_t> compact_;  // a compact frame, whole
    PendingOutput pending_;
    const Job* payload_next_ = nullptr;  // the job whose payload follows the pending prefix

    zeltra_end_op ending_ = ZELTRA_CONTINUE;  // the caller's FLUSH or END, until the frame is out
    bool frame_open_ = false;    // its header is staged
    bool last_submitted_ = false;
    bool trailer_staged_ = false;
    uint64_t frames_ = 0;        // ended since the start or the reset

    // The seek table's entries so far, the bytes since the last block, and
    // whether frames have ended since the last table.
    std::vector<SeekEntry> seek_entries_;
    uint64_t gap_ = 0;
    bool table_due_ = false;
    std::vector<uint8_t> table_;
    Fault fault_ = Fault::none;
};

}  // namespace zeltra::frame

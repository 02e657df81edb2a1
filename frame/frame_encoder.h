// Writes one .zlt frame from content that arrives in pieces of any size,
// into output of any size, compressing its blocks on a pool of threads.
// The bytes are the same whatever the threads and the cuts.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <memory>

#include "frame/block_codec.h"
#include "frame/buffer.h"
#include "frame/content_hash.h"
#include "frame/frame_format.h"
#include "frame/ordered_workers.h"
#include "frame/pending_output.h"
#include "frame/stream_status.h"
#include "frame/zeltra_frame.h"

namespace zeltra::frame {

struct EncoderSettings {
    int level;
    uint32_t block_size;
    unsigned threads;  // 0: one per usable CPU, 1: none besides the caller
    bool has_content_size;
    uint64_t content_size;
};

// Whether the encoder takes the settings.
bool is_valid(const EncoderSettings& settings);

class FrameEncoder {
public:
    // settings must be valid.
    explicit FrameEncoder(const EncoderSettings& settings);

    // zeltra_encoder_compress: end says that in holds the last of the content.
    StreamStatus compress(zeltra_out_buffer& out, zeltra_in_buffer& in, bool end);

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
    bool flush(zeltra_out_buffer& out);
    bool take_input(zeltra_in_buffer& in);
    void submit_filling();
    bool must_wait(const zeltra_in_buffer& in) const;
    uint64_t bytes_to_write() const;
    StreamStatus fail(Fault fault);

    EncoderSettings settings_;
    Workers workers_;
    Job* filling_ = nullptr;  // the job taking input, not yet submitted
    ContentHash hash_;
    uint64_t taken_ = 0;      // content bytes taken
    uint64_t in_flight_content_ = 0;
    uint64_t blocks_ = 0;

    // The bytes waiting for room in out: the header, a block's prefix then
    // its payload, or the trailer.
    uint8_t field_[kMaxHeaderSize] = {};
    PendingOutput pending_;
    const Job* payload_next_ = nullptr;  // the job whose payload follows the pending prefix

    bool ending_ = false;        // the caller said END
    bool last_submitted_ = false;
    bool trailer_staged_ = false;
    Fault fault_ = Fault::none;
};

}  // namespace zeltra::frame

/*
 * Decodes frames on a ring of workers while the calling thread does all reading, hashing and
 * writing. For each frame, decode_frame fills free slots with payloads in stream order, then takes
 * the oldest result, adds it to the hash, writes it and frees its slot. Workers and their plan
 * outlive a frame, so the next one can use them again. list_frames needs neither workers nor hash,
 * since it skips the payloads.
 */
#include "frame/frame_reader.h"

#include <exception>
#include <memory>
#include <optional>

#include "frame/block_codec.h"
#include "frame/buffer.h"
#include "frame/content_hash.h"
#include "frame/frame_error.h"
#include "frame/frame_parser.h"
#include "frame/ordered_workers.h"

namespace zeltra::frame {
namespace {

// One slot of the ring. decoded is set only for compressed blocks, so raw must be tested before
// it.
struct DecodeJob {
    BlockEntry block;
    Buffer payload;
    Buffer content;
    bool decoded = false;
};

// Runs on the workers. A failed decode is only noted in the job; the calling thread throws for it
// when the block's turn comes.
void decode_job(DecodeJob& job) {
    if (job.block.raw) return;
    job.content.reserve(job.block.content_size);
    job.decoded = decode_block(job.payload.data(), job.block.stored_size, job.content.data(),
                               job.block.content_size);
}

using DecodeWorkers = OrderedWorkers<DecodeJob>;

// The workers for the frame whose header the parser has just read: those of
// the frame before when they suit it, so that many small frames do not each
// start threads of their own.
DecodeWorkers& workers_for_frame(const FrameHeader& header, unsigned threads, std::unique_ptr<DecodeWorkers>& workers,
                                 WorkerPlan& plan) {
    std::optional<std::uint64_t> blocks;
    if (header.content_size) blocks = block_count(*header.content_size, header.block_size);
    // A slot holds a payload and its content, each up to a block in size, hence twice the block
    // size.
    const WorkerPlan wanted = plan_workers(threads, 2ull * header.block_size, blocks);
    if (!workers || !(wanted == plan)) {
        // Destroys the old workers before the new ones are built; assignment alone would have both
        // sets alive at once.
        workers.reset();
        workers = std::make_unique<DecodeWorkers>(wanted.threads, wanted.ring_length, decode_job);
        plan = wanted;
    }
    return *workers;
}

// Decodes the blocks of the frame whose header the parser has just read.
void decode_frame(FrameParser& parser, DecodeWorkers& workers, ByteSink* output, const ProgressFunction& progress,
                  ReadTotals& totals) {
    ContentHash hash;
    bool at_end_mark = false;
    // A fault found while reading ahead waits until the blocks before it are
    // done, so that the first fault in the file is the one reported.
    std::exception_ptr read_error;
    for (;;) {
        while (!at_end_mark && !workers.full()) {
            DecodeJob& job = workers.next_free();
            try {
                at_end_mark = !parser.next_block(job.block);
                if (!at_end_mark) parser.read_payload(job.block, job.payload);
            } catch (const FrameError&) {
                // If block 5 is cut short while block 3 is damaged, block 3 is reported, because
                // the loop below still drains the submitted blocks. Exceptions other than
                // FrameError are not held back.
                read_error = std::current_exception();
                at_end_mark = true;
            }
            // The slot in hand was not filled and must not be submitted.
            if (at_end_mark) break;
            workers.submit();
        }
        // Filling stops only at a full ring or at the end, so an empty ring here means that no
        // blocks remain.
        if (workers.empty()) break;
        const DecodeJob& job = workers.wait_oldest();
        if (!job.block.raw && !job.decoded) throw FrameError(damaged_block(job.block));
        const std::uint8_t* content = job.block.raw ? job.payload.data() : job.content.data();
        hash.update(content, job.block.content_size);
        if (output != nullptr) output->write(content, job.block.content_size);
        totals.content_size += job.block.content_size;
        ++totals.blocks;
        // The offset includes payloads read ahead, so it can be beyond the blocks counted in
        // totals.
        if (progress) progress(totals.content_size, parser.offset());
        // Comes last because content points into the job's buffers.
        workers.release_oldest();
    }
    if (read_error) std::rethrow_exception(read_error);
    parser.end_frame();
    // The digest is complete only after the last block, so the output has the whole frame's
    // content by the time a mismatch is found.
    if (parser.stored_checksum() != hash.digest()) throw FrameError("checksum mismatch");
}

}  // namespace

ReadTotals decompress_frames(ByteSource& input, ByteSink* output, unsigned threads,
                             const ProgressFunction& progress) {
    FrameParser parser(input);
    ReadTotals totals;
    std::unique_ptr<DecodeWorkers> workers;
    WorkerPlan plan{};
    while (parser.begin_frame()) {
        decode_frame(parser, workers_for_frame(parser.header(), threads, workers, plan), output, progress, totals);
        totals.checksum = parser.stored_checksum();
    }
    totals.frames = parser.frame_count();
    totals.frame_size = parser.offset();
    return totals;
}

ReadTotals list_frames(ByteSource& input) {
    FrameParser parser(input);
    ReadTotals totals;
    while (parser.begin_frame()) {
        BlockEntry block;
        while (parser.next_block(block)) {
            parser.skip_payload(block);
            totals.content_size += block.content_size;
            ++totals.blocks;
        }
        parser.end_frame();
        // Passed on as stored; without decoding there is no digest to compare it with.
        totals.checksum = parser.stored_checksum();
    }
    totals.frames = parser.frame_count();
    totals.frame_size = parser.offset();
    return totals;
}

}  // namespace zeltra::frame

/*
 * Compresses one input into one frame, with blocks encoded in parallel and written in the order
 * they were read. The calling thread reads each block into a free slot, hashes it and submits it;
 * when the ring is full or the input has ended, it writes the oldest block and frees the slot. The
 * header goes out first and the trailer last, once the digest covers all the content.
 */
#include "frame/frame_writer.h"

#include "frame/block_codec.h"
#include "frame/buffer.h"
#include "frame/content_hash.h"
#include "frame/frame_error.h"
#include "frame/little_endian.h"
#include "frame/ordered_workers.h"

namespace zeltra::frame {
namespace {

struct CompressJob {
    Buffer content;
    std::uint32_t content_size = 0;
    Buffer compressed;
    EncodedBlock encoded{};
};

// Every byte of the frame passes through write, which keeps frame_size equal to what was put out,
// header and trailer included. The sink and the progress function are held by reference and must
// outlive the writer.
class FrameWriter {
public:
    FrameWriter(ByteSink& output, const ProgressFunction& progress) : output_(output), progress_(progress) {}

    void write(const std::uint8_t* data, std::size_t size) {
        output_.write(data, size);
        totals_.frame_size += size;
    }

    void write_block(const CompressJob& job) {
        std::uint8_t prefix[kBlockPrefixSize];
        store_le32(prefix, block_prefix(job.encoded.raw, job.encoded.stored_size));
        write(prefix, sizeof prefix);
        // A raw block is stored as its content, so the compressed buffer is not used for it.
        write(job.encoded.raw ? job.content.data() : job.compressed.data(), job.encoded.stored_size);
        totals_.content_size += job.content_size;
        ++totals_.blocks;
        if (progress_) progress_(totals_.content_size, totals_.frame_size);
    }

    FrameTotals totals() const { return totals_; }

private:
    ByteSink& output_;
    const ProgressFunction& progress_;
    FrameTotals totals_;
};

}  // namespace

FrameTotals compress_frame(ByteSource& input, ByteSink& output, const CompressSettings& settings,
                           std::optional<std::uint64_t> content_size, const ProgressFunction& progress) {
    const std::uint32_t block_size = settings.block_size;
    FrameWriter writer(output, progress);
    std::uint8_t header[kMaxHeaderSize];
    writer.write(header, encode_header(FrameHeader{block_size, content_size}, header));

    // Each slot holds a block and its compressed form.
    std::optional<std::uint64_t> blocks;
    if (content_size) blocks = block_count(*content_size, block_size);
    const WorkerPlan plan = plan_workers(settings.threads, 2ull * block_size + 4, blocks);
    const int level = settings.level;
    OrderedWorkers<CompressJob> workers(plan.threads, plan.ring_length, [level](CompressJob& job) {
        job.encoded = encode_block(job.content.data(), job.content_size, level, job.compressed);
    });

    ContentHash hash;
    std::uint64_t read_so_far = 0;
    bool at_end = false;
    for (;;) {
        while (!at_end && !workers.full()) {
            CompressJob& job = workers.next_free();
            job.content.reserve(block_size);
            job.content_size = static_cast<std::uint32_t>(input.read(job.content.data(), block_size));
            // A short read is taken as the end of the input. With 1 MiB blocks, 2.5 MiB gives two
            // full blocks and a half one; exactly 2 MiB needs a third read, which returns 0.
            at_end = job.content_size < block_size;
            // Leaves the slot unsubmitted, as the format has no empty blocks.
            if (job.content_size == 0) break;
            // Hashed here, in reading order, because the workers may finish in any order.
            hash.update(job.content.data(), job.content_size);
            read_so_far += job.content_size;
            workers.submit();
        }
        if (workers.empty()) break;
        writer.write_block(workers.wait_oldest());
        workers.release_oldest();
    }
    // The header has already declared the size. Throwing before the trailer leaves the output
    // without an end mark.
    if (content_size && read_so_far != *content_size) throw FrameError("input changed size while being read");

    std::uint8_t trailer[kBlockPrefixSize + kChecksumSize];
    store_le32(trailer, kEndMark);
    store_le64(trailer + kBlockPrefixSize, hash.digest());
    writer.write(trailer, sizeof trailer);
    return writer.totals();
}

}  // namespace zeltra::frame

// What the frame decoder takes from the heap for forged streams and for a
// frame that truly expands to much: every operator new of this program is
// counted (the library allocates nothing else), so memory obtained shows
// whether or not it is ever touched.
#include <gtest/gtest.h>
#include <malloc.h>
#include <zeltra_frame.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "support/forged_frames.h"
#include "support/replaced_new.h"

namespace {

std::atomic<std::size_t> heap_in_use{0};
std::atomic<std::size_t> heap_peak{0};

}  // namespace

void after_new(void* p, std::size_t) {
    const std::size_t now = heap_in_use += malloc_usable_size(p);
    std::size_t peak = heap_peak.load();
    while (now > peak && !heap_peak.compare_exchange_weak(peak, now)) {
    }
}
void before_delete(void* p) { heap_in_use -= malloc_usable_size(p); }

namespace zeltra::frame_test {
namespace {

constexpr std::size_t kMiB = 1u << 20;

struct Decoding {
    std::uint64_t content = 0;
    std::string error;
    std::size_t peak = 0;  // heap obtained at most during the run, beyond what it began with
};

// Decodes stream through a buffer of 1 MiB, counting the content; the
// input goes in pieces of at most piece bytes.
Decoding decode_counting(const Bytes& stream, unsigned threads, std::uint64_t memory_limit,
                         std::size_t piece = SIZE_MAX) {
    Bytes room(kMiB);
    const std::size_t before = heap_in_use.load();
    heap_peak = before;
    zeltra_decoder* const d = zeltra_decoder_create(threads, 0);
    if (memory_limit != ZELTRA_DEFAULT_MEMORY_LIMIT) zeltra_decoder_set_memory_limit(d, memory_limit);
    std::size_t given = 0;
    Decoding run;
    for (;;) {
        zeltra_in_buffer in{stream.data() + given, std::min(piece, stream.size() - given), 0};
        zeltra_out_buffer out{room.data(), room.size(), 0};
        const bool ended = given == stream.size();
        const std::size_t r = zeltra_decoder_decompress(d, &out, ended ? nullptr : &in);
        given += in.pos;
        run.content += out.pos;
        if (zeltra_is_error(r)) {
            run.error = zeltra_error_string(r);
            break;
        }
        if (r == 0 && ended) break;
    }
    zeltra_decoder_free(d);
    run.peak = heap_peak.load() - before;
    return run;
}

TEST(FrameMemory, ForgedStreamsFailAndTakeAFewMiBAtMost) {
    for (const ForgedStream& forged : forged_streams()) {
        for (unsigned threads : {1u, 0u}) {
            SCOPED_TRACE(forged.name + ", threads " + std::to_string(threads));
            const Decoding run = decode_counting(forged.bytes, threads, ZELTRA_DEFAULT_MEMORY_LIMIT);
            EXPECT_EQ(run.error, forged.error);
            EXPECT_LE(run.peak, 4 * kMiB);
        }
    }
}

TEST(FrameMemory, ZerosInLargeBlocksDecodeWithinTheLimit) {
    // 1 GiB in blocks of 256 MiB: a few blocks at a time within the default
    // limit, one at a time within 300 MiB, none within less than a block.
    const Bytes frame = zeros_frame(frame::kMaxBlockSize, 4);
    EXPECT_LT(frame.size(), 200u);
    for (const std::uint64_t limit : {std::uint64_t{ZELTRA_DEFAULT_MEMORY_LIMIT}, std::uint64_t{300 * kMiB}}) {
        SCOPED_TRACE("limit " + std::to_string(limit >> 20) + " MiB");
        const Decoding run = decode_counting(frame, 0, limit);
        EXPECT_EQ(run.error, "");
        EXPECT_EQ(run.content, 4ull * frame::kMaxBlockSize);
        EXPECT_LE(run.peak, limit);
    }
    const Decoding refused = decode_counting(frame, 0, 200 * kMiB);
    EXPECT_EQ(refused.error, "decoding needs 257 MiB of memory, above the memory limit");
    EXPECT_EQ(refused.content, 0u);
    EXPECT_LE(refused.peak, 2 * kMiB);
}

TEST(FrameMemory, RawBlocksArrivingInPiecesStayWithinTheLimit) {
    // Eight raw blocks of 1 MiB, each counted at 1.5 MiB: two at a time
    // within 3 MiB, their buffers growing with 64 KiB pieces; none within
    // 1 MiB.
    const std::uint32_t size = 1u << 20;
    const std::uint64_t content = 8ull * size;
    Bytes frame = forged_header(size, &content);
    Bytes all;
    for (std::uint32_t i = 0; i < 8; ++i) {
        Bytes block(size);
        for (std::uint32_t j = 0; j < size; ++j) block[j] = static_cast<std::uint8_t>((j * 2654435761u + i) >> 13);
        append_block(frame, true, block);
        all.insert(all.end(), block.begin(), block.end());
    }
    append_trailer(frame, all);
    const Decoding run = decode_counting(frame, 0, 3 * kMiB, 64 << 10);
    EXPECT_EQ(run.error, "");
    EXPECT_EQ(run.content, content);
    EXPECT_LE(run.peak, 3 * kMiB);
    EXPECT_EQ(decode_counting(frame, 0, kMiB, 64 << 10).error, "decoding needs 2 MiB of memory, above the memory limit");
}

}  // namespace
}  // namespace zeltra::frame_test

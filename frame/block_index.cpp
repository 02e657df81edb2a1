#include "frame/block_index.h"

#include <string.h>

#include <algorithm>

#include "codec/zeltra.h"
#include "frame/block_codec.h"
#include "frame/frame_parser.h"
#include "frame/little_endian.h"
#include "frame/usable_cpus.h"

namespace zeltra::frame {
namespace {

// The bytes a ZELTRA block's header holds, its uncompressed size among them.
constexpr size_t kBlockHeadSize = 10;
// What the walk reads at once of the fields between payloads.
constexpr size_t kWalkWindow = 4u << 10;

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
    clear();
    uint64_t offset = 0;
    uint64_t content_offset = 0;
    for (const SeekEntry& entry : entries) {
        if (entry.content != 0) {
            add({offset, content_offset, entry.stored, entry.content});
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
    clear();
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
            add({block.offset, content_offset, block.stored_size + uint32_t{kBlockPrefixSize}, content});
            content_offset += content;
        }
    }
}

void BlockIndex::clear() {
    blocks_.clear();
    largest_ = 0;
    cached_ = kNone;
}

void BlockIndex::add(const IndexedBlock& block) {
    blocks_.push_back(block);
    largest_ = std::max<uint64_t>(largest_, uint64_t{block.stored} + block.content);
}

uint64_t BlockIndex::content_size() const {
    return blocks_.empty() ? 0 : blocks_.back().content_offset + blocks_.back().content;
}

void BlockIndex::set_threads(unsigned threads) {
    threads_ = threads;
    workers_.reset();
    plan_ = {0, 0};
}

// Reads the job's block into its stored bytes. *lies is set when they are
// not the block its index entry describes (past the source's end, or a
// prefix or a block header of other sizes).
Fault BlockIndex::fetch_block(Job& job, bool* lies) const {
    const IndexedBlock& block = *job.block;
    *lies = true;
    job.stored.reserve(block.stored);
    const Fault fault = fetch(job.stored.data(), block.stored, block.offset);
    if (fault == Fault::unexpected_end) return fault;
    if (fault != Fault::none) {
        *lies = false;
        return fault;
    }
    const uint32_t prefix = load_le32(job.stored.data());
    const uint32_t payload_size = prefix & ~kRawBlockFlag;
    const uint8_t* const payload = job.stored.data() + kBlockPrefixSize;
    if (payload_size != block.stored - kBlockPrefixSize) return Fault::damaged_block;
    const bool raw = (prefix & kRawBlockFlag) != 0;
    if (raw ? payload_size != block.content
            : payload_size < kBlockHeadSize || zeltra_get_uncompressed_size(payload) != block.content) {
        return Fault::damaged_block;
    }
    *lies = false;
    return Fault::none;
}

// A worker's part: the block's content to its target, or to its buffer.
void BlockIndex::decode(Job& job) {
    const IndexedBlock& block = *job.block;
    const uint8_t* const payload = job.stored.data() + kBlockPrefixSize;
    const uint32_t payload_size = block.stored - uint32_t{kBlockPrefixSize};
    if ((load_le32(job.stored.data()) & kRawBlockFlag) != 0) {
        uint8_t* const out = job.target != nullptr ? job.target : (job.content.reserve(block.content), job.content.data());
        memcpy(out, payload, block.content);
        job.decoded = true;
    } else if (job.target != nullptr) {
        // The caller's buffer has room for the content: no memory to prove.
        job.decoded = decompress_bounded(payload, payload_size, job.target, block.content) == block.content;
    } else {
        job.decoded = decode_block(payload, payload_size, job.content, block.content);
    }
}

// Threads for the blocks of one read, started with the first read that
// covers several; two slots per thread, as many as the default memory limit
// holds of the largest block (stored and decoded).
BlockIndex::Workers& BlockIndex::workers_for(uint64_t blocks) {
    if (threads_ == 0) threads_ = usable_cpus();
    const WorkerPlan wanted = plan_workers(threads_, largest_, blocks, ZELTRA_DEFAULT_MEMORY_LIMIT);
    if (!workers_ || plan_.threads < wanted.threads || plan_.ring_length < wanted.ring_length) {
        workers_.reset();
        workers_ = std::make_unique<Workers>(wanted.threads, wanted.ring_length, decode);
        plan_ = wanted;
    }
    return *workers_;
}

// Writes the content [offset, end) to dst. Blocks are read in order on this
// thread and decoded by the workers, the last on this thread; their faults
// come in order, so that the first fault is the one a read block by block
// meets. *lies is set when a block is not where the index says.
Fault BlockIndex::read_blocks(uint8_t* dst, uint64_t offset, uint64_t end, bool* lies) {
    *lies = false;
    const auto after = [](uint64_t at, const IndexedBlock& b) { return at < b.content_offset; };
    const auto first = std::upper_bound(blocks_.begin(), blocks_.end(), offset, after) - 1;
    const auto last = std::upper_bound(first, blocks_.end(), end - 1, after);
    Workers& workers = workers_for(static_cast<uint64_t>(last - first));
    // Jobs in flight write to dst: none may outlive the call, however it ends.
    struct DrainOnExit {
        Workers& workers;
        ~DrainOnExit() { workers.drain(); }
    } drain_on_exit{workers};
    // The part of a block's content in the range, from content to dst.
    const auto copy_part = [&](const IndexedBlock& block, const uint8_t* content) {
        const uint64_t from = std::max(offset, block.content_offset);
        const uint64_t to = std::min(end, block.content_offset + block.content);
        memcpy(dst + (from - offset), content + (from - block.content_offset), static_cast<size_t>(to - from));
    };
    Fault fault = Fault::none;
    const auto settle_oldest = [&] {
        Job& job = workers.wait_oldest();
        if (fault == Fault::none && !job.decoded) fault = Fault::damaged_block;
        if (fault == Fault::none && job.target == nullptr) {
            copy_part(*job.block, job.content.data());
            // The range's last block stays kept, from this read or the one before.
            const size_t last_block = static_cast<size_t>(last - blocks_.begin()) - 1;
            if (cached_ != last_block) {
                std::swap(cache_, job.content);
                cached_ = static_cast<size_t>(job.block - blocks_.data());
            }
        }
        workers.release_oldest();
    };
    for (auto block = first; block != last && fault == Fault::none; ++block) {
        if (static_cast<size_t>(block - blocks_.begin()) == cached_) {
            copy_part(*block, cache_.data());
            continue;
        }
        if (workers.full()) settle_oldest();
        if (fault != Fault::none) break;
        Job& job = workers.next_free();
        job.block = &*block;
        job.decoded = false;
        const bool whole = block->content_offset >= offset && block->content_offset + block->content <= end;
        job.target = whole ? dst + (block->content_offset - offset) : nullptr;
        bool misplaced = false;
        const Fault fetched = fetch_block(job, &misplaced);
        if (fetched != Fault::none) {
            // The blocks before come first, as when read one by one.
            while (!workers.empty() && fault == Fault::none) settle_oldest();
            if (fault != Fault::none) break;
            *lies = misplaced;
            return fetched;
        }
        ++blocks_decoded_;
        if (block + 1 == last) {
            workers.submit_here();
        } else {
            workers.submit();
        }
    }
    while (!workers.empty()) settle_oldest();
    return fault;
}

Fault BlockIndex::read_range(uint8_t* dst, size_t size, uint64_t offset, size_t* written) {
    *written = 0;
    if (failed_walk_ != Fault::none) return failed_walk_;
    const uint64_t end = content_size();
    if (offset >= end || size == 0) return Fault::none;
    const uint64_t last = offset + std::min<uint64_t>(size, end - offset);
    bool lies = false;
    const Fault fault = read_blocks(dst, offset, last, &lies);
    if (lies && from_table_) {
        // The table does not describe the stream: the walk does.
        failed_walk_ = walk();
        if (failed_walk_ != Fault::none) return failed_walk_;
        return read_range(dst, size, offset, written);
    }
    if (fault != Fault::none) return fault;
    *written = static_cast<size_t>(last - offset);
    return Fault::none;
}

}  // namespace zeltra::frame

#include "frame/block_index.h"

#include <string.h>

#include <algorithm>

#include "codec/zeltra.h"
#include "frame/block_codec.h"
#include "frame/content_hash.h"
#include "frame/little_endian.h"
#include "frame/usable_cpus.h"

namespace zeltra::frame {
namespace {

// The bytes a ZELTRA block's header holds, its uncompressed size among them.
constexpr size_t kBlockHeadSize = 10;
// What the walk reads at once of the fields between payloads.
constexpr size_t kWalkWindow = 4u << 10;
// What ends a frame: its end mark and checksum.
constexpr size_t kFrameEndSize = kBlockPrefixSize + kChecksumSize;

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
            add({offset, content_offset, entry.stored, entry.content, 0, false, false, true});
            content_offset += entry.content;
        }
        offset += entry.stored;
    }
    from_table_ = true;
    table_size_ = table.size();
    return true;
}

// A table lists blocks, not the frames they belong to: the header of a
// frame, and the dictionary id in it, is read from the run before the
// frame's first block (the first block of those that follow each other
// without a gap), and only when needed, so that loading a table takes its
// two reads alone. The run must end the frame before it (an end mark and a
// checksum, unless it starts the stream), then hold whole skippable frames
// and frames without blocks, and end with the header of the block's frame.
// One read for most runs; false when the run is not so.
bool BlockIndex::read_frame_header(size_t i) {
    const auto end_of = [&](size_t k) { return blocks_[k].offset + blocks_[k].stored; };
    size_t first = i;
    while (first > 0 && end_of(first - 1) == blocks_[first].offset) --first;
    const uint64_t run_start = first == 0 ? 0 : end_of(first - 1);
    const uint64_t run_end = blocks_[first].offset;
    if (run_end == run_start) return false;
    Window window;
    if (fill(window, run_start, run_end) != Fault::none) return false;
    uint64_t at = run_start;
    if (first > 0) {
        if (window.size < kFrameEndSize || load_le32(window.bytes.data()) != kEndMark) return false;
        at += kFrameEndSize;
    }
    FrameParser parser(kMaxBlockSize, true);
    uint64_t header_end = 0;
    const Fault fault = follow(parser, at, run_end, window, [&](FrameParser::Step step, uint64_t& here) {
        if (step == FrameParser::Step::block) return Fault::damaged_block;
        if (step == FrameParser::Step::header && !parser.header().compact) header_end = here;
        return Fault::none;
    });
    if (fault != Fault::none || header_end != run_end) return false;
    for (size_t k = first; k < blocks_.size() && (k == first || end_of(k - 1) == blocks_[k].offset); ++k) {
        blocks_[k].has_dictionary = parser.header().has_dictionary;
        blocks_[k].dictionary_id = parser.header().dictionary_id;
        blocks_[k].frame_unread = false;
    }
    return true;
}

// Reads up to kWalkWindow bytes from at, none past end, into window.
Fault BlockIndex::fill(Window& window, uint64_t at, uint64_t end) const {
    window.start = at;
    window.size = static_cast<size_t>(std::min<uint64_t>(kWalkWindow, end - at));
    if (window.bytes.size() < window.size) window.bytes.resize(window.size);
    return fetch(window.bytes.data(), window.size, at);
}

// Feeds the source's bytes [at, end) to parser, from window while it holds
// them, and passing over the data of skippable frames unread. on_step(step,
// at) is called for each step but need_input and skippable, with at just
// past it; at a block it must pass over the payload. Returns the first
// fault, or none once end is reached.
template <class OnStep>
Fault BlockIndex::follow(FrameParser& parser, uint64_t at, uint64_t end, Window& window, OnStep on_step) const {
    while (at < end) {
        if (at < window.start || at >= window.start + window.size) {
            const Fault fault = fill(window, at, end);
            if (fault != Fault::none) return fault;
        }
        size_t used = 0;
        const FrameParser::Step step = parser.read(window.bytes.data() + (at - window.start),
                                                   static_cast<size_t>(window.start + window.size - at), &used);
        at += used;
        if (step == FrameParser::Step::fault) return parser.fault();
        if (step == FrameParser::Step::skippable) {
            const uint64_t skip = std::min(parser.skippable_left(), end - at);
            parser.skip_skippable(skip);
            at += skip;
        } else if (step != FrameParser::Step::need_input) {
            const Fault fault = on_step(step, at);
            if (fault != Fault::none) return fault;
        }
    }
    return Fault::none;
}

// Follows the stream's fields with the parser, reading each compressed
// block's header but skipping its payload.
Fault BlockIndex::walk() {
    from_table_ = false;
    table_size_ = 0;
    clear();
    FrameParser parser(kMaxBlockSize, true);
    uint64_t content_offset = 0;
    Window window;
    const Fault fault = follow(parser, 0, source_size_, window, [&](FrameParser::Step step, uint64_t& at) {
        if (step != FrameParser::Step::block) return Fault::none;
        const BlockInfo& block = parser.block();
        if (block.stored_size > source_size_ - at) return Fault::unexpected_end;
        uint8_t head[kBlockHeadSize] = {};
        if (!block.raw && !block.headless) {
            const Fault fetched = fetch(head, sizeof head, at);
            if (fetched != Fault::none) return fetched;
        }
        const uint64_t payload = at;
        parser.skip_payload(block.stored_size);
        at += block.stored_size;
        const Fault finished = parser.finish_block(head);
        if (finished != Fault::none) return finished;
        const FrameHeader& header = parser.header();
        IndexedBlock entry{block.offset, content_offset, block.stored_size + uint32_t{kBlockPrefixSize},
                           parser.block().content_size, header.dictionary_id, header.has_dictionary, header.compact};
        if (header.compact) {
            entry.offset = payload;
            entry.stored = block.stored_size;
        }
        add(entry);
        content_offset += entry.content;
        return Fault::none;
    });
    return fault != Fault::none ? fault : parser.finish_input();
}

void BlockIndex::clear() {
    blocks_.clear();
    largest_ = 0;
    cached_ = kNone;
}

void BlockIndex::add(const IndexedBlock& block) {
    blocks_.push_back(block);
    // A compact block also holds its header and its frame's checksum.
    const uint64_t extra = block.compact ? kBlockHeadSize + kChecksumSize : 0;
    largest_ = std::max<uint64_t>(largest_, uint64_t{block.stored} + block.content + extra);
}

void BlockIndex::set_dictionary(const Dictionary* dictionary) {
    dictionary_ = dictionary;
    cached_ = kNone;
}

// The fault of the first block in [first, last) whose frame was made with a
// dictionary that is not the one set.
Fault BlockIndex::check_dictionaries(const IndexedBlock* first, const IndexedBlock* last) const {
    for (const IndexedBlock* block = first; block != last; ++block) {
        if (!block->has_dictionary) continue;
        if (!in_use(dictionary_)) return Fault::dictionary_needed;
        if (dictionary_->id() != block->dictionary_id) return Fault::dictionary_mismatch;
    }
    return Fault::none;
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
    if (block.compact) {
        // Found by the walk, which read its frame's header.
        *lies = false;
        return fetch_compact_block(job);
    }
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

// Reads a compact frame's payload and checksum into the job's stored bytes,
// a compressed payload after the block header it was stored without.
Fault BlockIndex::fetch_compact_block(Job& job) const {
    const IndexedBlock& block = *job.block;
    const size_t head = block.stored == block.content ? 0 : kBlockHeadSize;
    job.stored.reserve(head + block.stored + kChecksumSize);
    if (head != 0) encode_headless_block_header(block.content, job.stored.data());
    return fetch(job.stored.data() + head, block.stored + kChecksumSize, block.offset);
}

namespace {

// A compact frame's content to the job's buffer, once it matches the
// frame's checksum.
template <class Job>
Fault decode_compact(Job& job) {
    const IndexedBlock& block = *job.block;
    const bool raw = block.stored == block.content;
    const uint8_t* const checksum = job.stored.data() + (raw ? 0 : kBlockHeadSize) + block.stored;
    if (!raw && !decode_block(job.stored.data(), kBlockHeadSize + block.stored, job.content, block.content,
                              job.dictionary)) {
        return Fault::damaged_block;
    }
    const uint8_t* const content = raw ? job.stored.data() : job.content.data();
    ContentHash hash;
    hash.update(content, block.content);
    if (hash.digest() != load_le64(checksum)) return Fault::checksum_mismatch;
    if (raw) {
        job.content.reserve(block.content);
        memcpy(job.content.data(), content, block.content);
    }
    return Fault::none;
}

}  // namespace

// A worker's part: the block's content to its target, or to its buffer.
void BlockIndex::decode(Job& job) {
    const IndexedBlock& block = *job.block;
    if (block.compact) {
        job.outcome = decode_compact(job);
        return;
    }
    const uint8_t* const payload = job.stored.data() + kBlockPrefixSize;
    const uint32_t payload_size = block.stored - uint32_t{kBlockPrefixSize};
    bool decoded = true;
    if ((load_le32(job.stored.data()) & kRawBlockFlag) != 0) {
        uint8_t* const out = job.target != nullptr ? job.target : (job.content.reserve(block.content), job.content.data());
        memcpy(out, payload, block.content);
    } else if (job.target != nullptr) {
        // The caller's buffer has room for the content: no memory to prove.
        decoded = decompress_bounded_dict(payload, payload_size, job.target, block.content, job.dictionary.data,
                                          job.dictionary.size) == block.content;
    } else {
        decoded = decode_block(payload, payload_size, job.content, block.content, job.dictionary);
    }
    job.outcome = decoded ? Fault::none : Fault::damaged_block;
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
    // With a dictionary set, its id is checked against the frames' before
    // any block decodes.
    if (in_use(dictionary_)) {
        const Fault unread = read_frame_headers(&*first, &*first + (last - first), lies);
        if (unread != Fault::none) return unread;
    }
    const Fault refused = check_dictionaries(&*first, &*first + (last - first));
    if (refused != Fault::none) return refused;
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
    const IndexedBlock* failed = nullptr;
    const auto settle_oldest = [&] {
        Job& job = workers.wait_oldest();
        if (fault == Fault::none && job.outcome != Fault::none) {
            fault = job.outcome;
            failed = job.block;
        }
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
        job.dictionary = block->has_dictionary ? view_of(dictionary_) : DictionaryView{};
        job.outcome = Fault::damaged_block;
        // A compact block goes to dst only once its checksum has matched.
        const bool whole = !block->compact && block->content_offset >= offset &&
                           block->content_offset + block->content <= end;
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
    if (fault == Fault::damaged_block && failed->frame_unread) return unread_frame_fault(*failed, lies);
    return fault;
}

// Reads the headers of the frames of the blocks in [first, last) that a
// table listed and that were not read yet. *lies is set when a run before
// a frame's first block is not as a stream has it.
Fault BlockIndex::read_frame_headers(const IndexedBlock* first, const IndexedBlock* last, bool* lies) {
    for (const IndexedBlock* block = first; block != last; ++block) {
        if (block->frame_unread && !read_frame_header(static_cast<size_t>(block - blocks_.data()))) {
            *lies = true;
            return Fault::damaged_block;
        }
    }
    return Fault::none;
}

// The fault of a block that failed to decode without its frame's header
// read: the frame's need of a dictionary when it was made with one (the
// block may reach into it), else the damage.
Fault BlockIndex::unread_frame_fault(const IndexedBlock& block, bool* lies) {
    const Fault unread = read_frame_headers(&block, &block + 1, lies);
    if (unread != Fault::none) return unread;
    const Fault refused = check_dictionaries(&block, &block + 1);
    return refused != Fault::none ? refused : Fault::damaged_block;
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

#include "frame/frame_encoder.h"

#include <string.h>

#include <algorithm>
#include <new>
#include <optional>
#include <system_error>

#include "codec/zeltra.h"
#include "frame/levels.h"
#include "frame/little_endian.h"

namespace zeltra::frame {
bool is_valid(const EncoderSettings& settings) {
    return is_valid_level(settings.level) && is_valid_block_size(settings.block_size);
}

FrameEncoder::Workers FrameEncoder::make_workers(const EncoderSettings& settings) {
    std::optional<uint64_t> blocks;
    if (settings.has_content_size) blocks = block_count(settings.content_size, settings.block_size);
    // Each slot holds a block and its compressed form.
    const WorkerPlan plan = plan_workers(settings.threads, 2ull * settings.block_size + 4, blocks,
                                           quarter_of_memory());
    return Workers(plan.threads, plan.ring_length,
                   [level = settings.level, dictionary = view_of(settings.dictionary)](Job& job) {
                       job.encoded =
                           encode_block(job.content.data(), job.content_size, level, job.compressed, dictionary);
                   });
}

FrameEncoder::FrameEncoder(const EncoderSettings& settings) : settings_(settings), workers_(make_workers(settings)) {}

StreamStatus FrameEncoder::fail(Fault fault) {
    fault_ = fault;
    return {fault, 0};
}

void FrameEncoder::reset(std::optional<uint64_t> content_size) {
    // Blocks in flight are waited for: the workers still write into them.
    workers_.drain();
    filling_ = nullptr;
    in_flight_content_ = 0;
    pending_ = PendingOutput{};
    payload_next_ = nullptr;
    ending_ = ZELTRA_CONTINUE;
    frame_open_ = last_submitted_ = trailer_staged_ = false;
    frames_ = 0;
    blocks_ = 0;
    seek_entries_.clear();
    gap_ = 0;
    table_due_ = false;
    taken_ = 0;
    fault_ = Fault::none;
    settings_.has_content_size = content_size.has_value();
    settings_.content_size = content_size.value_or(0);
}

StreamStatus FrameEncoder::compress(zeltra_out_buffer& out, zeltra_in_buffer& in, zeltra_end_op op) {
    if (fault_ != Fault::none) return {fault_, 0};
    if (out.pos > out.size || in.pos > in.size) return fail(Fault::invalid_argument);
    if (op != ZELTRA_CONTINUE && op != ZELTRA_END && op != ZELTRA_FLUSH) return fail(Fault::invalid_argument);
    // A frame flushed before its announced size is reached could not carry
    // that size: refused before anything changes.
    if (op == ZELTRA_FLUSH && ending_ == ZELTRA_CONTINUE && settings_.has_content_size &&
        taken_ + (in.size - in.pos) < settings_.content_size) {
        return {Fault::content_size_mismatch, 0};
    }
    if (ending_ == ZELTRA_CONTINUE) ending_ = op;
    try {
        while (step(out, in)) {
        }
    } catch (const std::bad_alloc&) {
        return fail(Fault::out_of_memory);
    } catch (const std::system_error&) {
        return fail(Fault::system_error);
    }
    if (fault_ != Fault::none) return {fault_, 0};
    // A seek table may wait for room after its frame has ended.
    if (ending_ != ZELTRA_CONTINUE || (op != ZELTRA_CONTINUE && pending_.size != 0)) {
        return {Fault::none, std::max<size_t>(1, as_hint(bytes_to_write()))};
    }
    if (op != ZELTRA_CONTINUE) return {Fault::none, 0};
    const uint64_t filled = filling_ != nullptr ? filling_->content_size : 0;
    return {Fault::none, as_hint(settings_.block_size - filled)};
}

// One move towards the frame's end; false when none can be made now.
bool FrameEncoder::step(zeltra_out_buffer& out, zeltra_in_buffer& in) {
    if (pending_.size != 0) return write_pending(out);
    if (trailer_staged_) {
        const bool end = ending_ == ZELTRA_END;
        finish_frame();
        if (end) stage_table();
        return true;
    }
    if (!workers_.empty() && workers_.oldest_done()) {
        const Job& job = workers_.wait_oldest();
        if (compact_frame()) {
            stage_compact(&job);
            return true;
        }
        store_le32(field_, block_prefix(job.encoded.raw, job.encoded.stored_size));
        pending_.set(field_, kBlockPrefixSize);
        payload_next_ = &job;
        record_block(job);
        return true;
    }
    if (take_input(in)) return fault_ == Fault::none;
    // The end comes once all input is taken: with the ring full, some may
    // still wait in `in` for a slot.
    if (ending_ != ZELTRA_CONTINUE && !last_submitted_ && in.pos == in.size) return end_frame();
    if (last_submitted_ && !trailer_staged_ && workers_.empty()) {
        if (compact_frame()) {
            stage_compact(nullptr);
            return true;
        }
        encode_trailer(hash_.digest(), field_);
        pending_.set(field_, kTrailerSize);
        record_gap(kTrailerSize);
        trailer_staged_ = true;
        return true;
    }
    if (must_wait(in)) {
        workers_.wait_oldest();
        return true;
    }
    return false;
}

// Submits the frame's last block. With nothing new since the last frame's
// end there is no frame to end, but an END on an encoder that has written
// nothing makes an empty frame, so that its output is a stream.
bool FrameEncoder::end_frame() {
    if (!frame_open_) {
        if (ending_ == ZELTRA_FLUSH || frames_ != 0) {
            // An end after a flush still owes the table of the frames so far.
            if (ending_ == ZELTRA_END) stage_table();
            ending_ = ZELTRA_CONTINUE;
            return pending_.size != 0;
        }
        open_frame();
    }
    if (settings_.has_content_size && taken_ != settings_.content_size) {
        fault_ = Fault::content_size_mismatch;
        return false;
    }
    if (filling_ != nullptr) submit_filling();
    last_submitted_ = true;
    return true;
}

FrameHeader FrameEncoder::frame_header() const {
    FrameHeader header{};
    header.block_size = settings_.block_size;
    header.has_content_size = settings_.has_content_size;
    header.content_size = settings_.content_size;
    if (in_use(settings_.dictionary)) {
        header.has_dictionary = true;
        header.dictionary_id = settings_.dictionary->id();
    }
    return header;
}

// Stages the header of a new frame; a compact frame's is written with the
// rest of it, at its end.
void FrameEncoder::open_frame() {
    hash_.reset();
    taken_ = 0;
    frame_open_ = true;
    if (compact_frame()) return;
    const size_t header_size = encode_header(frame_header(), field_);
    pending_.set(field_, header_size);
    record_gap(header_size);
}

bool FrameEncoder::compact_frame() const {
    return settings_.compact && settings_.has_content_size && settings_.content_size <= kMaxCompactContent &&
           !settings_.seek_table;
}

// Stages the whole compact frame once its content is in: the header with
// both sizes, the one block's payload (a ZELTRA block without its header,
// whose checksum the frame's replaces; none for an empty content) and the
// frame's checksum. Its trailer is then staged, as far as the steps go.
void FrameEncoder::stage_compact(const Job* job) {
    FrameHeader header = frame_header();
    header.compact = true;
    const uint8_t* payload = nullptr;
    if (job != nullptr) {
        const bool raw = job->encoded.raw;
        payload = raw ? job->content.data() : job->compressed.data() + ZELTRA_BLOCK_HEADER_SIZE;
        header.compact_stored = raw ? job->content_size : job->encoded.stored_size - ZELTRA_BLOCK_HEADER_SIZE;
    }
    compact_.resize(kMaxHeaderSize + header.compact_stored + kChecksumSize);
    size_t size = encode_header(header, compact_.data());
    if (payload != nullptr) memcpy(compact_.data() + size, payload, header.compact_stored);
    size += header.compact_stored;
    store_le64(compact_.data() + size, hash_.digest());
    pending_.set(compact_.data(), size + kChecksumSize);
    payload_next_ = job;
    trailer_staged_ = true;
}

// The trailer is out: the next input starts a new frame, with no content
// size, which belonged to this one.
void FrameEncoder::finish_frame() {
    frame_open_ = last_submitted_ = trailer_staged_ = false;
    ending_ = ZELTRA_CONTINUE;
    settings_.has_content_size = false;
    ++frames_;
    table_due_ = true;
}

// The bytes since the last block become entries: a few headers and
// trailers, or a table, whose run may need several.
void FrameEncoder::flush_gap() {
    for (; gap_ != 0; gap_ -= std::min<uint64_t>(gap_, UINT32_MAX)) {
        seek_entries_.push_back({static_cast<uint32_t>(std::min<uint64_t>(gap_, UINT32_MAX)), 0});
    }
}

void FrameEncoder::record_block(const Job& job) {
    if (!settings_.seek_table) return;
    flush_gap();
    seek_entries_.push_back({static_cast<uint32_t>(kBlockPrefixSize + job.encoded.stored_size), job.content_size});
}

// Stages the table of every block written since the start or the reset,
// after the frame just ended; a stream of more blocks than a table can hold
// gets none. A later table counts this one among the bytes between blocks.
void FrameEncoder::stage_table() {
    if (!settings_.seek_table || !table_due_) return;
    table_due_ = false;
    flush_gap();
    if (seek_entries_.size() > kMaxSeekEntries) return;
    table_ = encode_seek_table(seek_entries_);
    pending_.set(table_.data(), table_.size());
    gap_ = table_.size();
}

// Writes what out has room for of the pending bytes; then the payload that
// follows a prefix becomes pending, and a written block leaves the ring.
bool FrameEncoder::write_pending(zeltra_out_buffer& out) {
    if (pending_.write_to(out) == 0) return false;
    if (pending_.size != 0) return true;
    const bool prefix_written = pending_.data == field_ + kBlockPrefixSize;
    if (payload_next_ != nullptr && prefix_written) {
        const Job& job = *payload_next_;
        pending_.set(job.encoded.raw ? job.content.data() : job.compressed.data(), job.encoded.stored_size);
    } else if (payload_next_ != nullptr) {
        in_flight_content_ -= payload_next_->content_size;
        payload_next_ = nullptr;
        ++blocks_;
        workers_.release_oldest();
    }
    return true;
}

// Copies input into the block being filled, and submits the block when it
// is full; false when it took nothing.
bool FrameEncoder::take_input(zeltra_in_buffer& in) {
    // New input waits while a frame's end is being written.
    if (in.pos == in.size || last_submitted_) return false;
    if (!frame_open_) open_frame();
    // The block's room, and no more than the content size leaves.
    uint64_t room = settings_.block_size - (filling_ != nullptr ? filling_->content_size : 0);
    if (settings_.has_content_size) {
        if (taken_ == settings_.content_size) {
            fault_ = Fault::content_size_mismatch;
            return true;
        }
        room = std::min<uint64_t>(room, settings_.content_size - taken_);
    }
    if (filling_ == nullptr) {
        if (workers_.full()) return false;
        filling_ = &workers_.next_free();
        filling_->content.reserve(static_cast<size_t>(room));
        filling_->content_size = 0;
    }
    const size_t n = static_cast<size_t>(std::min<uint64_t>(in.size - in.pos, room));
    const uint8_t* from = static_cast<const uint8_t*>(in.src) + in.pos;
    memcpy(filling_->content.data() + filling_->content_size, from, n);
    hash_.update(from, n);
    filling_->content_size += static_cast<uint32_t>(n);
    taken_ += n;
    in.pos += n;
    if (filling_->content_size == settings_.block_size) submit_filling();
    return true;
}

void FrameEncoder::submit_filling() {
    in_flight_content_ += filling_->content_size;
    // A frame's only block in flight, at its end, is compressed here: the
    // caller would only wait for a worker (a small message starts no thread).
    const bool alone = ending_ != ZELTRA_CONTINUE && workers_.empty();
    filling_ = nullptr;
    if (alone) {
        workers_.submit_here();
    } else {
        workers_.submit();
    }
}

// Whether the frame can go on only once the oldest block is compressed: the
// ring is full while input waits, or the content has all been given.
bool FrameEncoder::must_wait(const zeltra_in_buffer& in) const {
    if (workers_.empty()) return false;
    return last_submitted_ || (in.pos < in.size && workers_.full());
}

// At most what is left to write of the frame being ended: at least the
// trailer until it is staged.
uint64_t FrameEncoder::bytes_to_write() const {
    const bool header_staged = frame_open_ && !compact_frame();
    uint64_t left = pending_.size + (trailer_staged_ ? 0 : kTrailerSize) + (header_staged ? 0 : kMaxHeaderSize);
    left += in_flight_content_ + workers_.in_flight() * kBlockPrefixSize;
    if (filling_ != nullptr) left += filling_->content_size + kBlockPrefixSize;
    return left;
}

}  // namespace zeltra::frame

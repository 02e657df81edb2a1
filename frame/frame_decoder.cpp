#include "frame/frame_decoder.h"

#include <string.h>

#include <algorithm>
#include <new>
#include <optional>
#include <system_error>

#include "codec/zeltra.h"
#include "frame/block_codec.h"
#include "frame/little_endian.h"
#include "frame/usable_cpus.h"

namespace zeltra::frame {
namespace {

template <class Job>
void decode_job(Job& job) {
    if (job.block.raw) return;
    job.decoded = decode_block(job.payload.data(), job.block.stored_size, job.content, job.block.content_size,
                               view_of(job.dictionary));
}

constexpr uint64_t kMiB = 1u << 20;

// A FaultDetail's value: the MiB that bytes round up to.
uint32_t mebibytes(uint64_t bytes) { return static_cast<uint32_t>((bytes + kMiB - 1) / kMiB); }

}  // namespace

FrameDecoder::FrameDecoder(unsigned threads, uint32_t max_block_size, uint64_t memory_limit)
    : threads_(threads), max_block_size_(max_block_size), parser_(max_block_size, true) {
    set_memory_limit(memory_limit);
}

void FrameDecoder::reset() {
    // Blocks in flight are waited for: the workers still read and write them.
    // Their slots then count the buffers they keep.
    if (workers_) workers_->drain([this](Job& job) { settle(job); });
    if (filling_ != nullptr) settle(*filling_);
    filling_ = nullptr;
    parser_ = FrameParser(max_block_size_, true);
    admitting_ = delivering_ = frame_ended_ = false;
    pending_ = PendingOutput{};
    read_fault_ = fault_ = FaultDetail{};
    blocks_done_ = 0;
}

uint64_t FrameDecoder::block_charge(const BlockInfo& block, uint32_t block_size) {
    // A payload that grows by doubling holds, at its last step, half of it
    // beside the whole; a headless one has its header put before it.
    const uint64_t stored = uint64_t{block.stored_size} + (block.headless ? ZELTRA_BLOCK_HEADER_SIZE : 0);
    const uint64_t payload = stored + stored / 2;
    return payload + (block.raw ? 0 : block_size);
}

bool FrameDecoder::fits_memory(uint64_t bytes) const { return bytes <= memory_limit_ && charged_ <= memory_limit_ - bytes; }

FrameDecoder::~FrameDecoder() = default;

StreamStatus FrameDecoder::fail(const FaultDetail& fault) {
    fault_ = fault;
    return {fault.fault, 0};
}

FaultDetail FrameDecoder::stream_fault() const { return {parser_.fault(), parser_.block(), parser_.fault_value()}; }

StreamStatus FrameDecoder::decompress(zeltra_out_buffer& out, zeltra_in_buffer* in) {
    if (fault_.fault != Fault::none) return {fault_.fault, 0};
    if (out.pos > out.size || (in != nullptr && in->pos > in->size)) return fail({Fault::invalid_argument, {}, 0});
    bool took_input = false;
    try {
        while (step(out, in, took_input)) {
        }
    } catch (const std::bad_alloc&) {
        return fail({Fault::out_of_memory, {}, 0});
    } catch (const std::system_error&) {
        return fail({Fault::system_error, {}, 0});
    }
    if (fault_.fault != Fault::none) return {fault_.fault, 0};
    const bool idle = !delivering_ && (!workers_ || workers_->empty());
    if (idle && !frame_ended_ && parser_.at_stream_end()) return {Fault::none, 0};
    return {Fault::none, as_hint(std::max<uint64_t>(1, parser_.wanted()))};
}

// One move through the stream; false when none can be made now.
bool FrameDecoder::step(zeltra_out_buffer& out, zeltra_in_buffer* in, bool& took_input) {
    if (delivering_) return deliver(out);
    const bool idle = !workers_ || workers_->empty();
    // A compact frame's block, which has no checksum of its own, waits for
    // the frame's, which follows it.
    const bool held = !idle && parser_.header().compact && !frame_ended_;
    if (!idle && !held && workers_->oldest_done()) {
        const Job& job = workers_->wait_oldest();
        if (!job.block.raw && !job.decoded) {
            fault_ = {Fault::damaged_block, job.block, 0};
            return false;
        }
        pending_.set(job.block.raw ? job.payload.data() : job.content.data(), job.block.content_size);
        hash_.update(pending_.data, pending_.size);
        if (parser_.header().compact && hash_.digest() != parser_.stored_checksum()) {
            fault_ = {Fault::checksum_mismatch, {}, 0};
            return false;
        }
        delivering_ = true;
        ++blocks_done_;
        return true;
    }
    if (read_fault_.fault != Fault::none) {
        // Reported once the blocks before it are out, so that the first
        // fault in the stream is the one reported.
        if (idle) {
            fault_ = read_fault_;
            return false;
        }
    } else if (frame_ended_) {
        if (idle) return finish_frame();
    } else if (in == nullptr) {
        if (idle || held) {
            if (parser_.finish_input() != Fault::none) fault_ = stream_fault();
            return false;
        }
    } else if (admitting_) {
        if (admit_block()) return true;
        if (fault_.fault != Fault::none) return false;
    } else if (in->pos < in->size && (held || filling_ != nullptr || !workers_ || !workers_->full())) {
        took_input = true;
        return read_input(*in);
    }
    if (!held && must_wait(in, took_input)) {
        workers_->wait_oldest();
        return true;
    }
    return false;
}

// Writes what out has room for of the oldest block's content; a block
// written whole leaves the ring.
bool FrameDecoder::deliver(zeltra_out_buffer& out) {
    if (pending_.write_to(out) == 0) return false;
    if (pending_.size == 0) {
        delivering_ = false;
        settle(workers_->wait_oldest());  // done already
        workers_->release_oldest();
    }
    return true;
}

// Counts what a slot's buffers hold once its block is out, instead of what
// the block was charged.
void FrameDecoder::settle(Job& job) {
    charged_ -= job.held;
    job.held = job.payload.capacity() + job.content.capacity();
    charged_ += job.held;
}

// Gives back the buffers of every slot that is not in flight.
void FrameDecoder::free_idle_slots() {
    workers_->for_each_free([this](Job& job) {
        job.payload.release();
        job.content.release();
        charged_ -= job.held;
        job.held = 0;
    });
}

// Takes the block whose prefix the parser has read into the ring once its
// charge fits beside what the ring holds, first in buffers its slot kept,
// then by freeing those of the idle slots; refuses it when it cannot fit
// even alone. False when it has to wait (or was refused).
bool FrameDecoder::admit_block() {
    const BlockInfo& block = parser_.block();
    const uint64_t charge = block_charge(block, parser_.header().block_size);
    Job& slot = workers_->next_free();
    if (!fits_memory(charge > slot.held ? charge - slot.held : 0)) {
        free_idle_slots();
        if (!fits_memory(charge)) {
            if (workers_->empty()) fault_ = {Fault::memory_limit, block, mebibytes(charge)};
            return false;
        }
    }
    admitting_ = false;
    if (charge > slot.held) {
        charged_ += charge - slot.held;
        slot.held = charge;
    }
    filling_ = &slot;
    filling_->block = block;
    filling_->dictionary = parser_.header().has_dictionary ? dictionary_ : nullptr;
    payload_size_ = 0;
    if (block.headless) {
        // The header it was stored without: its size, and no checksum (the
        // frame's covers it).
        filling_->payload.grow(ZELTRA_BLOCK_HEADER_SIZE, 0, ZELTRA_BLOCK_HEADER_SIZE + block.stored_size);
        encode_headless_block_header(static_cast<uint32_t>(parser_.header().content_size), filling_->payload.data());
        payload_size_ = ZELTRA_BLOCK_HEADER_SIZE;
    }
    return true;
}

bool FrameDecoder::read_input(zeltra_in_buffer& in) {
    const uint8_t* data = static_cast<const uint8_t*>(in.src) + in.pos;
    size_t used = 0;
    const FrameParser::Step step = parser_.read(data, in.size - in.pos, &used);
    in.pos += used;
    switch (step) {
    case FrameParser::Step::need_input:
    case FrameParser::Step::skippable:
        break;
    case FrameParser::Step::header:
        read_fault_ = dictionary_fault();
        if (read_fault_.fault == Fault::none) start_frame();
        break;
    case FrameParser::Step::block:
        admitting_ = true;
        admit_block();
        break;
    case FrameParser::Step::payload:
        // The buffer grows with the bytes that came, whatever the prefix claims.
        filling_->payload.grow(payload_size_ + used, payload_size_, payload_end(filling_->block));
        memcpy(filling_->payload.data() + payload_size_, data, used);
        payload_size_ += used;
        if (parser_.payload_left() == 0) {
            if (parser_.finish_block(filling_->payload.data()) != Fault::none) {
                read_fault_ = stream_fault();
                settle(*filling_);
            } else {
                filling_->block = parser_.block();
                // Decoded with the header put before it.
                filling_->block.stored_size = payload_end(filling_->block);
                filling_->decoded = false;
                submit_filling();
            }
            filling_ = nullptr;
        }
        break;
    case FrameParser::Step::frame_end:
        frame_ended_ = true;
        break;
    case FrameParser::Step::fault:
        read_fault_ = stream_fault();
        break;
    }
    return used > 0 || step != FrameParser::Step::need_input;
}

// A short block is its frame's last: alone in flight, it is decoded here,
// since the caller would only wait for a worker (a small message starts no
// thread).
void FrameDecoder::submit_filling() {
    if (workers_->empty() && filling_->block.content_size < parser_.header().block_size) {
        workers_->submit_here();
    } else {
        workers_->submit();
    }
}

// Whether the frame whose header was just read can be decoded with the
// dictionary in hand: one made with a dictionary needs the same.
FaultDetail FrameDecoder::dictionary_fault() const {
    const FrameHeader& header = parser_.header();
    if (!header.has_dictionary) return {};
    if (!in_use(dictionary_)) return {Fault::dictionary_needed, {}, 0};
    if (dictionary_->id() != header.dictionary_id) return {Fault::dictionary_mismatch, {}, 0};
    return {};
}

// The workers for the frame whose header was just read: those of the frame
// before when they have as many threads and slots, so that many small
// frames do not each start threads of their own (the memory limit, not the
// ring, bounds what the blocks take).
void FrameDecoder::start_frame() {
    const FrameHeader& header = parser_.header();
    std::optional<uint64_t> blocks;
    if (header.has_content_size) blocks = block_count(header.content_size, header.block_size);
    // A frame whose least block cannot fit is refused before any block: a
    // ZELTRA block of a header alone, or a raw block of all the content.
    const uint64_t content = header.has_content_size && header.content_size < header.block_size
                                 ? header.content_size
                                 : header.block_size;
    BlockInfo least_raw;
    least_raw.raw = true;
    least_raw.stored_size = static_cast<uint32_t>(content);
    BlockInfo least_compressed;
    least_compressed.stored_size = ZELTRA_BLOCK_HEADER_SIZE;
    const uint64_t least = std::min(block_charge(least_raw, header.block_size),
                                    block_charge(least_compressed, header.block_size));
    if (content != 0 && least > memory_limit_) {
        read_fault_ = {Fault::memory_limit, {}, mebibytes(least)};
        return;
    }
    // The usable CPUs are counted once: that reads the process's cgroup files.
    if (threads_ == 0) threads_ = usable_cpus();
    // Slots for as many blocks of full charge as the limit allows; smaller
    // blocks may fill more of the ring.
    const WorkerPlan wanted = plan_workers(threads_, 2ull * header.block_size, blocks, memory_limit_);
    if (!workers_ || plan_.threads < wanted.threads || plan_.ring_length < wanted.ring_length) {
        workers_.reset();
        charged_ = 0;
        workers_ = std::make_unique<Workers>(wanted.threads, wanted.ring_length, decode_job<Job>);
        plan_ = wanted;
    }
    hash_.reset();
}

// The bytes of a block's payload buffer once it has come whole.
uint32_t FrameDecoder::payload_end(const BlockInfo& block) {
    return block.stored_size + (block.headless ? ZELTRA_BLOCK_HEADER_SIZE : 0);
}

// Compares the checksum once every block of the frame is out.
bool FrameDecoder::finish_frame() {
    if (hash_.digest() != parser_.stored_checksum()) {
        fault_ = {Fault::checksum_mismatch, {}, 0};
        return false;
    }
    frame_ended_ = false;
    return true;
}

// Whether the stream can go on only once the oldest block has decoded: not
// when all input is taken and more of it could fill the ring further.
bool FrameDecoder::must_wait(const zeltra_in_buffer* in, bool took_input) const {
    if (!workers_ || workers_->empty()) return false;
    const bool more_input_helps = in != nullptr && in->pos == in->size && took_input &&
                                  read_fault_.fault == Fault::none && !frame_ended_ && !admitting_;
    return !more_input_helps;
}

}  // namespace zeltra::frame

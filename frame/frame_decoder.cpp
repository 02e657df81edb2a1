#include "frame/frame_decoder.h"

#include <string.h>

#include <new>
#include <optional>
#include <system_error>

#include "frame/block_codec.h"

namespace zeltra::frame {
namespace {

template <class Job>
void decode_job(Job& job) {
    if (job.block.raw) return;
    job.content.reserve(job.block.content_size);
    job.decoded = decode_block(job.payload.data(), job.block.stored_size, job.content.data(), job.block.content_size);
}

}  // namespace

FrameDecoder::FrameDecoder(unsigned threads, uint32_t max_block_size) : threads_(threads), parser_(max_block_size) {}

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
    if (idle && !frame_ended_ && parser_.between_frames() && parser_.frames_done() > 0) return {Fault::none, 0};
    return {Fault::none, as_hint(parser_.wanted())};
}

// One move through the stream; false when none can be made now.
bool FrameDecoder::step(zeltra_out_buffer& out, zeltra_in_buffer* in, bool& took_input) {
    if (delivering_) return deliver(out);
    const bool idle = !workers_ || workers_->empty();
    if (!idle && workers_->oldest_done()) {
        const Job& job = workers_->wait_oldest();
        if (!job.block.raw && !job.decoded) {
            fault_ = {Fault::damaged_block, job.block, 0};
            return false;
        }
        pending_.set(job.block.raw ? job.payload.data() : job.content.data(), job.block.content_size);
        hash_.update(pending_.data, pending_.size);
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
        if (idle) {
            if (parser_.finish_input() != Fault::none) fault_ = stream_fault();
            return false;
        }
    } else if (in->pos < in->size && (filling_ != nullptr || !workers_ || !workers_->full())) {
        took_input = true;
        return read_input(*in);
    }
    if (must_wait(in, took_input)) {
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
        workers_->release_oldest();
    }
    return true;
}

// Hands the next bytes of input to the parser, and the payloads it finds to
// the workers.
bool FrameDecoder::read_input(zeltra_in_buffer& in) {
    const uint8_t* data = static_cast<const uint8_t*>(in.src) + in.pos;
    size_t used = 0;
    const FrameParser::Step step = parser_.read(data, in.size - in.pos, &used);
    in.pos += used;
    switch (step) {
    case FrameParser::Step::need_input:
        break;
    case FrameParser::Step::header:
        start_frame();
        break;
    case FrameParser::Step::block:
        filling_ = &workers_->next_free();
        filling_->block = parser_.block();
        filling_->payload.reserve(filling_->block.stored_size);
        payload_size_ = 0;
        break;
    case FrameParser::Step::payload:
        memcpy(filling_->payload.data() + payload_size_, data, used);
        payload_size_ += used;
        if (parser_.payload_left() == 0) {
            if (parser_.finish_block(filling_->payload.data()) != Fault::none) {
                read_fault_ = stream_fault();
            } else {
                filling_->block = parser_.block();
                filling_->decoded = false;
                workers_->submit();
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

// The workers for the frame whose header was just read: those of the frame
// before when they suit it, so that many small frames do not each start
// threads of their own.
void FrameDecoder::start_frame() {
    const FrameHeader& header = parser_.header();
    std::optional<uint64_t> blocks;
    if (header.has_content_size) blocks = block_count(header.content_size, header.block_size);
    const WorkerPlan wanted = plan_workers(threads_, 2ull * header.block_size, blocks);
    if (!workers_ || !(wanted == plan_)) {
        workers_.reset();
        workers_ = std::make_unique<Workers>(wanted.threads, wanted.ring_length, decode_job<Job>);
        plan_ = wanted;
    }
    hash_.reset();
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
                                  read_fault_.fault == Fault::none && !frame_ended_;
    return !more_input_helps;
}

}  // namespace zeltra::frame

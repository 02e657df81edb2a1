/*
 * Drives the frame encoder, decoder and parser over file descriptors. Compressing and
 * decompressing run alike: refill loads a 1 MiB input chunk once the last is used up, the codec
 * moves data from it to an output chunk, and that is written before the next turn, until the input
 * has ended and the codec reports nothing pending. Listing decodes nothing: the parser says how
 * many bytes it wants next, and payloads are passed over. Faults end the loops as exceptions.
 */
#include "cli/frame_stream.h"

#include <memory>
#include <stdexcept>
#include <string>

#include "cli/fd_stream.h"
#include "codec/zeltra.h"
#include "frame/frame_decoder.h"
#include "frame/frame_encoder.h"
#include "frame/frame_parser.h"

namespace zeltra::cli {
namespace {

using frame::Fault;
using frame::FaultDetail;

// Input and output go through buffers of this size.
constexpr std::size_t kChunkSize = 1u << 20;

}  // namespace

// The null for other faults must not reach message's return, where a std::string would be made
// from it; message therefore calls this only for the two dictionary faults.
const char* dictionary_fault_message(Fault fault) {
    switch (fault) {
    case Fault::dictionary_needed:
        return "compressed with a dictionary: give it with -D DICT";
    case Fault::dictionary_mismatch:
        return "compressed with another dictionary than -D gives";
    default:
        return nullptr;
    }
}

namespace {

std::string message(const FaultDetail& fault, std::uint64_t memory_limit = 0) {
    switch (fault.fault) {
    case Fault::memory_limit:
        // The fault's value is printed as MiB as it stands, while the limit is in bytes: 134217728
        // >> 20 prints as 128.
        return "decoding needs " + std::to_string(fault.value) + " MiB of memory; the limit is " +
               std::to_string(memory_limit >> 20) + " MiB (--memory=SIZE raises it)";
    case Fault::damaged_block:
        return "damaged block " + std::to_string(fault.block.number) + " at byte " + std::to_string(fault.block.offset);
    case Fault::unsupported_version:
    case Fault::invalid_block_size:
        return std::string(frame::fault_text(fault.fault)) + " " + std::to_string(fault.value);
    case Fault::unexpected_end:
        return "unexpected end of file";
    case Fault::dictionary_needed:
    case Fault::dictionary_mismatch:
        return dictionary_fault_message(fault.fault);
    default:
        return frame::fault_text(fault.fault);
    }
}

[[noreturn]] void throw_fault(const FaultDetail& fault, std::uint64_t memory_limit = 0) {
    throw std::runtime_error(message(fault, memory_limit));
}

struct Chunk {
    Chunk() : bytes(new std::uint8_t[kChunkSize]) {}
    std::unique_ptr<std::uint8_t[]> bytes;
};

// Reads the next chunk of input once the last one is used up; returns the
// bytes read.
std::size_t refill(int input, Chunk& chunk, zeltra_in_buffer& in, bool& at_end) {
    // Unread input stays where it is, so a codec that stopped halfway gets the rest on its next
    // turn.
    if (in.pos < in.size || at_end) return 0;
    in.size = read_fully(input, chunk.bytes.get(), kChunkSize);
    in.pos = 0;
    // A short read marks the end. An input of exactly 1 MiB fills the chunk, so its end shows only
    // on the next refill, which reads 0 bytes.
    at_end = in.size < kChunkSize;
    return in.size;
}

}  // namespace

Outcome compress_stream(int input, int output, const CompressSettings& settings,
                        std::optional<std::uint64_t> content_size, const ProgressFunction& progress) {
    frame::FrameEncoder encoder(frame::EncoderSettings{settings.level, settings.block_size, settings.threads,
                                                       content_size.has_value(), content_size.value_or(0),
                                                       settings.seekable, settings.dictionary, settings.compact});
    Chunk read_buffer, write_buffer;
    zeltra_in_buffer in{read_buffer.bytes.get(), 0, 0};
    bool at_end = false;
    Outcome outcome;
    outcome.frames = 1;
    for (;;) {
        outcome.content += refill(input, read_buffer, in, at_end);
        zeltra_out_buffer out{write_buffer.bytes.get(), kChunkSize, 0};
        const frame::StreamStatus status = encoder.compress(out, in, at_end);
        write_fully(output, write_buffer.bytes.get(), out.pos);
        outcome.framed += out.pos;
        // The size given to the encoder was taken before reading, so a file that grew or shrank
        // meanwhile ends here.
        if (status.fault == Fault::content_size_mismatch) throw std::runtime_error("input changed size while being read");
        if (status.fault != Fault::none) throw_fault({status.fault, {}, 0});
        if (progress) progress(outcome.content, outcome.framed);
        // The end of the input is not enough: a nonzero hint keeps the loop turning, as pending
        // output may need more than one 1 MiB chunk.
        if (at_end && status.hint == 0) break;
    }
    outcome.blocks = encoder.blocks();
    return outcome;
}

Outcome decompress_stream(int input, int output, const DecompressSettings& settings,
                          const ProgressFunction& progress) {
    frame::FrameDecoder decoder(settings.threads, frame::kMaxBlockSize, settings.memory_limit);
    decoder.set_dictionary(settings.dictionary);
    Chunk read_buffer, write_buffer;
    zeltra_in_buffer in{read_buffer.bytes.get(), 0, 0};
    bool at_end = false;
    Outcome outcome;
    for (;;) {
        refill(input, read_buffer, in, at_end);
        zeltra_out_buffer out{write_buffer.bytes.get(), kChunkSize, 0};
        // Null input tells the decoder that nothing more comes, so it is passed only after the
        // chunk is used up. With a 300-byte file the first turn passes the chunk at pos 0, and
        // only a turn that starts at pos 300 passes null. An empty file does so at once.
        const bool last = at_end && in.pos == in.size;
        const frame::StreamStatus status = decoder.decompress(out, last ? nullptr : &in);
        // What was decoded before a fault is still written, as the fault is thrown only
        // afterwards.
        if (output >= 0) write_fully(output, write_buffer.bytes.get(), out.pos);
        outcome.content += out.pos;
        if (status.fault != Fault::none) throw_fault(decoder.fault(), decoder.memory_limit());
        if (progress) progress(outcome.content, decoder.stream_bytes());
        if (last && status.hint == 0) break;
    }
    outcome.framed = decoder.stream_bytes();
    outcome.blocks = decoder.blocks();
    outcome.frames = decoder.frames();
    outcome.checksum = decoder.last_checksum();
    return outcome;
}

Outcome list_stream(int input, ListObserver* observer) {
    frame::FrameParser parser(frame::kMaxBlockSize, true);
    Outcome outcome;
    std::uint8_t field[frame::kMaxHeaderSize];
    std::uint64_t frame_start = 0;
    for (;;) {
        // Noted before the header is read, since the observer needs the offset of the frame's
        // first byte once the header is complete.
        if (parser.between_frames()) frame_start = parser.offset();
        const auto wanted = static_cast<std::size_t>(parser.wanted());
        const std::size_t got = read_fully(input, field, wanted);
        // Reading nothing where bytes were wanted is the end of the input, and finish_input says
        // whether it may end here. A step that wants 0 bytes must still go to the parser.
        if (got == 0 && wanted != 0) {
            if (parser.finish_input() != Fault::none) throw_fault({parser.fault(), parser.block(), 0});
            break;
        }
        std::size_t used = 0;
        const frame::FrameParser::Step step = parser.read(field, got, &used);
        if (step == frame::FrameParser::Step::fault) throw_fault({parser.fault(), parser.block(), parser.fault_value()});
        if (step == frame::FrameParser::Step::header && observer != nullptr) {
            observer->frame_started(parser.frames_done() + 1, frame_start, parser.header());
        }
        if (step == frame::FrameParser::Step::frame_end) {
            outcome.checksum = parser.stored_checksum();
            if (observer != nullptr) observer->frame_ended(parser.frames_done(), parser.offset(), outcome.checksum);
        }
        if (step == frame::FrameParser::Step::skippable) {
            // Its data is passed over, whatever its length claims.
            parser.skip_skippable(skip_bytes(input, parser.skippable_left()));
            if (parser.skippable_left() != 0) throw_fault({Fault::unexpected_end, {}, 0});
            if (observer != nullptr) observer->skippable_listed(parser.skippable());
        }
        if (step != frame::FrameParser::Step::block) continue;
        // A ZELTRA block's header tells its content size; the rest is passed over.
        std::uint8_t head[ZELTRA_BLOCK_HEADER_SIZE];
        // For raw and headless blocks no header is read, and the whole payload is passed over
        // below.
        const std::size_t head_size = parser.block().raw || parser.block().headless ? 0 : sizeof head;
        const std::size_t head_got = read_fully(input, head, head_size);
        parser.skip_payload(head_got);
        const std::uint64_t rest = parser.payload_left();
        // A short header means the input has ended, so there is nothing left to pass over.
        if (head_got == head_size) parser.skip_payload(skip_bytes(input, rest));
        if (parser.payload_left() != 0) throw_fault({Fault::unexpected_end, {}, 0});
        // The content size is added up only after finish_block has been given the header and found
        // no fault.
        if (parser.finish_block(head) != Fault::none) throw_fault({parser.fault(), parser.block(), 0});
        outcome.content += parser.block().content_size;
        ++outcome.blocks;
        if (observer != nullptr) observer->block_listed(parser.block());
    }
    outcome.frames = parser.frames_done();
    outcome.framed = parser.offset();
    return outcome;
}

}  // namespace zeltra::cli

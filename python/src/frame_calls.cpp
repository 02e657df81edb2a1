#include "frame_calls.h"

#include <algorithm>

#include "frame_errors.h"
#include "python_api.h"

namespace zeltra::python {
namespace {

bool is_error(std::size_t code) { return zeltra_is_error(code) != 0; }

// The first room for the content: the size in the first frame's header,
// but no more than a few times the input at first, so that a header that
// claims much does not take much; the output grows from there.
constexpr std::size_t kFirstRatio = 4;
constexpr std::size_t kFirstExtra = 1 << 20;

// Calls step(buffer), one call of the library that writes to buffer and
// returns its result, with the GIL released, until done(result) or until
// the buffer is full; then grows out and goes on, until done(result) or
// until out is full. False with an exception set.
template <typename Step, typename Done>
bool run(StreamOutput& out, Step step, Done done) {
    for (;;) {
        if (!out.make_room()) return false;
        zeltra_out_buffer buffer = out.buffer();
        const std::size_t code = without_gil([&] {
            std::size_t result;
            do {
                result = step(buffer);
            } while (!is_error(result) && !done(result) && buffer.pos < buffer.size);
            return result;
        });
        out.update(buffer);
        if (is_error(code)) {
            raise_frame_error(code);
            return false;
        }
        if (done(code) || out.full()) return true;
    }
}

}  // namespace

bool run_encoder(zeltra_encoder* encoder, zeltra_in_buffer& in, zeltra_end_op op, StreamOutput& out) {
    return run(
        out, [&](zeltra_out_buffer& buffer) { return zeltra_encoder_compress(encoder, &buffer, &in, op); },
        [&](std::size_t result) { return op == ZELTRA_END ? result == 0 : in.pos == in.size; });
}

bool run_decoder_to_end(zeltra_decoder* decoder, zeltra_in_buffer& in, StreamOutput& out) {
    // All of in first, then a null input, which tells the decoder that the
    // stream has ended; it returns 0 once every frame is out and checked.
    return run(
        out,
        [&](zeltra_out_buffer& buffer) {
            return zeltra_decoder_decompress(decoder, &buffer, in.pos < in.size ? &in : nullptr);
        },
        [&](std::size_t result) { return result == 0 && in.pos == in.size; });
}

bool run_decoder_to_frame_end(zeltra_decoder* decoder, zeltra_in_buffer& in, StreamOutput& out,
                              std::size_t& hint) {
    bool stalled = false;
    return run(
        out,
        [&](zeltra_out_buffer& buffer) {
            const std::size_t written = buffer.pos;
            const std::size_t taken = in.pos;
            zeltra_in_buffer wanted{in.src, in.pos + std::min(hint, in.size - in.pos), in.pos};
            const std::size_t result = zeltra_decoder_decompress(decoder, &buffer, &wanted);
            in.pos = wanted.pos;
            if (!is_error(result)) hint = result;
            stalled = buffer.pos == written && in.pos == taken;
            return result;
        },
        [&](std::size_t result) { return result == 0 || stalled; });
}

PyObject* compress_whole(zeltra_encoder* encoder, const InputBuffer& data, std::uint32_t block_size) {
    const std::size_t bound = zeltra_frame_bound(data.size(), block_size);
    if (is_error(bound)) return PyErr_NoMemory();
    StreamOutput frame;
    zeltra_in_buffer in{data.data(), data.size(), 0};
    // All the content first, then the end: the encoder may fail a frame with
    // "content size mismatch" when ZELTRA_END comes with input it cannot
    // take at once.
    if (!frame.make_room(bound) || !run_encoder(encoder, in, ZELTRA_CONTINUE, frame) ||
        !run_encoder(encoder, in, ZELTRA_END, frame)) {
        return nullptr;
    }
    return frame.finish();
}

PyObject* decompress_whole(zeltra_decoder* decoder, const InputBuffer& data) {
    const std::uint64_t declared = zeltra_frame_content_size(data.data(), data.size());
    const std::uint64_t guess = std::uint64_t{data.size()} * kFirstRatio + kFirstExtra;
    const auto first_output = static_cast<std::size_t>(std::min(declared, guess));
    StreamOutput content;
    zeltra_in_buffer in{data.data(), data.size(), 0};
    if (!content.make_room(first_output) || !run_decoder_to_end(decoder, in, content)) return nullptr;
    return content.finish();
}

}  // namespace zeltra::python

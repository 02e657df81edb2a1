#include "frame_calls.h"

#include <algorithm>

#include "frame_errors.h"
#include "python_api.h"

namespace zeltra::python {
namespace {

bool is_error(std::size_t code) { return zeltra_is_error(code) != 0; }

bool encoder_done(const zeltra_in_buffer& in, zeltra_end_op op, std::size_t code) {
    return op == ZELTRA_END ? code == 0 : in.pos == in.size;
}

}  // namespace

bool run_encoder(zeltra_encoder* encoder, zeltra_in_buffer& in, zeltra_end_op op, StreamOutput& out) {
    for (;;) {
        if (!out.make_room()) return false;
        zeltra_out_buffer buffer = out.buffer();
        const std::size_t code = without_gil([&] {
            std::size_t result;
            do {
                result = zeltra_encoder_compress(encoder, &buffer, &in, op);
            } while (!is_error(result) && !encoder_done(in, op, result) && buffer.pos < buffer.size);
            return result;
        });
        out.update(buffer);
        if (is_error(code)) {
            raise_frame_error(code);
            return false;
        }
        if (encoder_done(in, op, code)) return true;
    }
}

bool run_decoder_to_end(zeltra_decoder* decoder, zeltra_in_buffer& in, StreamOutput& out) {
    // All of in first, then a null input, which tells the decoder that the
    // stream has ended; it returns 0 once every frame is out and checked.
    for (;;) {
        if (!out.make_room()) return false;
        zeltra_out_buffer buffer = out.buffer();
        const std::size_t code = without_gil([&] {
            std::size_t result;
            do {
                result = zeltra_decoder_decompress(decoder, &buffer, in.pos < in.size ? &in : nullptr);
            } while (!is_error(result) && result != 0 && buffer.pos < buffer.size);
            return result;
        });
        out.update(buffer);
        if (is_error(code)) {
            raise_frame_error(code);
            return false;
        }
        if (code == 0 && in.pos == in.size) return true;
    }
}

bool run_decoder_to_frame_end(zeltra_decoder* decoder, zeltra_in_buffer& in, StreamOutput& out,
                              std::size_t& hint) {
    for (;;) {
        if (!out.make_room()) return false;
        zeltra_out_buffer buffer = out.buffer();
        bool stalled = false;
        const std::size_t code = without_gil([&] {
            std::size_t result;
            do {
                const std::size_t written = buffer.pos;
                const std::size_t taken = in.pos;
                zeltra_in_buffer wanted{in.src, in.pos + std::min(hint, in.size - in.pos), in.pos};
                result = zeltra_decoder_decompress(decoder, &buffer, &wanted);
                in.pos = wanted.pos;
                if (!is_error(result)) hint = result;
                stalled = buffer.pos == written && in.pos == taken;
            } while (!is_error(result) && result != 0 && !stalled && buffer.pos < buffer.size);
            return result;
        });
        out.update(buffer);
        if (is_error(code)) {
            raise_frame_error(code);
            return false;
        }
        if (code == 0 || stalled || out.full()) return true;
    }
}

}  // namespace zeltra::python

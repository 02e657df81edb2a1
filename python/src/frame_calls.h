// The frame library's encoder and decoder, owned, and the loops that run
// them over an input with the GIL released, growing the output between
// runs (which needs the GIL).
#pragma once

#include <cstddef>
#include <memory>

#include "input_buffer.h"
#include "zeltra_frame.h"
#include "stream_output.h"

namespace zeltra::python {

struct EncoderFree {
    void operator()(zeltra_encoder* encoder) const { zeltra_encoder_free(encoder); }
};
struct DecoderFree {
    void operator()(zeltra_decoder* decoder) const { zeltra_decoder_free(decoder); }
};
using Encoder = std::unique_ptr<zeltra_encoder, EncoderFree>;
using Decoder = std::unique_ptr<zeltra_decoder, DecoderFree>;

// Gives the encoder the rest of in with op and appends what it writes to
// out: until in is taken (ZELTRA_CONTINUE) or the frame is complete
// (ZELTRA_END). False with an exception set.
bool run_encoder(zeltra_encoder* encoder, zeltra_in_buffer& in, zeltra_end_op op, StreamOutput& out);

// Decodes the whole of in, a .zlt stream of any number of frames, into out,
// and checks that it ends with a complete frame. False with an exception
// set.
bool run_decoder_to_end(zeltra_decoder* decoder, zeltra_in_buffer& in, StreamOutput& out);

// Decodes from in into out, stopping at the end of a frame: the decoder is
// given no more input than it asks for next, so it never reads into what
// follows the frame. hint carries its last request from call to call (1 for
// a new decoder) and is 0 once the frame's end is reached and checked.
// Stops there, when out is full, or when the decoder needs more input than
// in holds. False with an exception set.
bool run_decoder_to_frame_end(zeltra_decoder* decoder, zeltra_in_buffer& in, StreamOutput& out,
                              std::size_t& hint);

// The frame of the whole of data, from an encoder whose next frame has the
// size of data (or none) and blocks of block_size: a bytes object, or null
// with an exception set.
PyObject* compress_whole(zeltra_encoder* encoder, const InputBuffer& data, std::uint32_t block_size);

// The content of every frame in data, from a decoder at a stream's start:
// a bytes object, or null with an exception set.
PyObject* decompress_whole(zeltra_decoder* decoder, const InputBuffer& data);

}  // namespace zeltra::python

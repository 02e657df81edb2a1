// The output of an encoder or decoder call: a bytes object that grows as
// the library fills it, up to a limit, and reaches Python without a copy.
#pragma once

#include <cstddef>
#include <cstdint>

#include "zeltra_frame.h"
#include "output_bytes.h"

namespace zeltra::python {

class StreamOutput {
public:
    explicit StreamOutput(std::size_t limit = SIZE_MAX) : limit_(limit) {}

    bool full() const { return written_ == limit_; }

    // Makes room for at least one more byte unless full(): at least wanted
    // bytes beyond those written, and at least twice the room before, up to
    // the limit. False with MemoryError set.
    bool make_room(std::size_t wanted = 0);

    // The room for a library call, and taking back what the call wrote.
    zeltra_out_buffer buffer() { return {bytes_.data(), bytes_.capacity(), written_}; }
    void update(const zeltra_out_buffer& buffer) { written_ = buffer.pos; }

    // The bytes written (a new reference), or null with an exception set.
    PyObject* finish() { return bytes_.finish(written_); }

private:
    OutputBytes bytes_;
    std::size_t written_ = 0;
    std::size_t limit_;
};

}  // namespace zeltra::python

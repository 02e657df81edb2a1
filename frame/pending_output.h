// Bytes that wait for room in the caller's output buffer.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "frame/zeltra_frame.h"

namespace zeltra::frame {

struct PendingOutput {
    const uint8_t* data = nullptr;
    size_t size = 0;

    void set(const uint8_t* bytes, size_t length) {
        data = bytes;
        size = length;
    }

    // Copies what out has room for; returns how many bytes that was.
    size_t write_to(zeltra_out_buffer& out) {
        const size_t room = out.size - out.pos;
        const size_t n = size < room ? size : room;
        if (n == 0) return 0;
        memcpy(static_cast<uint8_t*>(out.dst) + out.pos, data, n);
        out.pos += n;
        data += n;
        size -= n;
        return n;
    }
};

}  // namespace zeltra::frame

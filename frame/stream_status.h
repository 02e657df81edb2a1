// The outcome of one call of the frame encoder or decoder: a fault, or how
// many bytes it still wants (0 when it is done).
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "frame/frame_fault.h"
#include "frame/frame_parser.h"

namespace zeltra::frame {

struct StreamStatus {
    Fault fault = Fault::none;
    size_t hint = 0;
};

// A count of bytes as a hint, kept below the error codes' range.
inline size_t as_hint(uint64_t bytes) {
    const uint64_t largest = SIZE_MAX / 2;
    return static_cast<size_t>(bytes < largest ? bytes : largest);
}

// A fault with what the tool's message says about it.
struct FaultDetail {
    Fault fault = Fault::none;
    BlockInfo block;         // of a damaged block
    uint32_t value = 0;      // the version or block size refused; MiB needed above the memory limit
};

}  // namespace zeltra::frame

// What can be wrong with a .zlt stream, or with a call that works on one.
// In the frame format's layer: no allocation, threads or exceptions.
#pragma once

#include <stdint.h>

namespace zeltra::frame {

enum class Fault : uint8_t {
    none,
    // Of the stream:
    not_a_frame,
    trailing_data,
    unsupported_version,
    unknown_flags,
    invalid_block_size,
    block_size_above_limit,
    damaged_block,
    content_size_mismatch,
    checksum_mismatch,
    unexpected_end,
    // Of the caller or the machine:
    invalid_argument,
    output_too_small,
    input_after_end,
    out_of_memory,
    system_error,
    // A block needs more memory than the decoder's limit allows.
    memory_limit,
    // Of the stream and the caller: a frame made with a dictionary, and
    // none given or another one.
    dictionary_needed,
    dictionary_mismatch,
};

inline constexpr unsigned kFaultCount = static_cast<unsigned>(Fault::dictionary_mismatch) + 1;

// The reason as the zeltra tool words it, without the numbers a message may
// add (the block's number, the version or the block size found).
const char* fault_text(Fault fault);

}  // namespace zeltra::frame

// The size_t error codes of zeltra_frame.h. A code lies in the top half of
// size_t's range, which no length of an object reaches; it holds the fault
// and, for a damaged block, the block's number (0 when it does not fit); for
// a memory limit, the MiB needed.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "frame/frame_fault.h"

namespace zeltra::frame {

size_t error_code(Fault fault, uint64_t block_number = 0);
bool is_error_code(size_t code);
Fault code_fault(size_t code);
uint64_t code_block_number(size_t code);

}  // namespace zeltra::frame

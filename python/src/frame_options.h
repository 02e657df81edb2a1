// The frame arguments shared by compress() and ZeltraCompressor: level,
// threads and block_size, checked and turned into zeltra_frame_options.
#pragma once

#include "zeltra_frame.h"
#include "python_api.h"

namespace zeltra::python {

inline constexpr int kDefaultFrameLevel = 6;

// The block sizes a .zlt frame may have.
inline constexpr unsigned long kMinBlockSize = 64ul << 10;
inline constexpr unsigned long kMaxBlockSize = 256ul << 20;

// block_size is None or an int. False with ValueError or TypeError set.
bool make_frame_options(int level, int threads, PyObject* block_size, zeltra_frame_options* options);

}  // namespace zeltra::python

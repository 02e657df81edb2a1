// The frame arguments shared by compress() and ZeltraCompressor: level,
// threads and block_size, checked and turned into zeltra_frame_options.
#pragma once

#include <memory>

#include "zeltra_frame.h"
#include "python_api.h"

namespace zeltra::python {

inline constexpr int kDefaultFrameLevel = 6;

// threads as the zstandard package counts them: 0 for no threads besides
// the caller, N for N at work, -1 for one per usable CPU (the default).
inline constexpr int kAllCpus = -1;

// The block sizes a .zlt frame may have.
inline constexpr unsigned long kMinBlockSize = 64ul << 10;
inline constexpr unsigned long kMaxBlockSize = 256ul << 20;

// The library's thread count for threads; false with ValueError set.
bool frame_threads(int threads, unsigned* library_threads);

// block_size is None or an int. False with ValueError or TypeError set.
bool make_frame_options(int level, int threads, PyObject* block_size, zeltra_frame_options* options);

// zdict: None, or an object with the buffer protocol whose bytes become a
// dictionary (copied). Sets *dictionary to it, or to null for None; false
// with an exception set.
bool make_dictionary(PyObject* zdict, zeltra_dictionary** dictionary);

struct DictionaryFree {
    void operator()(zeltra_dictionary* dictionary) const { zeltra_dictionary_free(dictionary); }
};
using Dictionary = std::unique_ptr<zeltra_dictionary, DictionaryFree>;

// A decoder on threads threads (0: one per usable CPU) for frames of at
// most max_block_size and within memory_limit, each None or an int (None:
// 256 MiB, and ZELTRA_DEFAULT_MEMORY_LIMIT; a memory_limit of 0: none).
// Null with an exception set.
zeltra_decoder* make_decoder(unsigned threads, PyObject* max_block_size, PyObject* memory_limit);

}  // namespace zeltra::python

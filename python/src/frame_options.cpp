/*
 * Starts from the library's defaults, then overwrites level, threads and block_size in turn,
 * stopping at the first one that is refused.
 */
#include "frame_options.h"

#include "arguments.h"

namespace zeltra::python {

bool make_frame_options(int level, int threads, PyObject* block_size, zeltra_frame_options* options) {
    zeltra_frame_options_default(options);
    if (!check_level(level)) return false;
    options->level = level;
    if (threads < 0) {
        PyErr_Format(PyExc_ValueError, "threads must be 0 (one per core) or more, not %d", threads);
        return false;
    }
    // The check above keeps a negative count from wrapping round to a huge unsigned one.
    options->threads = static_cast<unsigned>(threads);
    return parse_size(block_size, "block_size", kMinBlockSize, kMaxBlockSize, &options->block_size);
}

}  // namespace zeltra::python

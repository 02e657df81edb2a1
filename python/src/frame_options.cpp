#include "frame_options.h"

#include "arguments.h"

namespace zeltra::python {
namespace {

// The block sizes a .zlt frame may have.
constexpr unsigned long kMinBlockSize = 64ul << 10;
constexpr unsigned long kMaxBlockSize = 256ul << 20;

}  // namespace

bool make_frame_options(int level, int threads, PyObject* block_size, zeltra_frame_options* options) {
    zeltra_frame_options_default(options);
    if (!check_level(level)) return false;
    options->level = level;
    if (threads < 0) {
        PyErr_Format(PyExc_ValueError, "threads must be 0 (one per core) or more, not %d", threads);
        return false;
    }
    options->threads = static_cast<unsigned>(threads);
    if (block_size == Py_None) return true;
    if (!PyLong_Check(block_size)) {
        PyErr_Format(PyExc_TypeError, "block_size must be None or an int, not %.100s",
                     Py_TYPE(block_size)->tp_name);
        return false;
    }
    const unsigned long size = PyLong_AsUnsignedLong(block_size);
    const bool overflow = size == static_cast<unsigned long>(-1) && PyErr_Occurred();
    if (overflow) PyErr_Clear();
    if (overflow || size < kMinBlockSize || size > kMaxBlockSize) {
        PyErr_Format(PyExc_ValueError, "block_size must be %lu to %lu bytes", kMinBlockSize, kMaxBlockSize);
        return false;
    }
    options->block_size = static_cast<std::uint32_t>(size);
    return true;
}

}  // namespace zeltra::python

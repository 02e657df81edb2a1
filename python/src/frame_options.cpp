/*
 * Checks the Python-side frame arguments and turns them into what the library takes: a thread
 * count, filled-in options, a dictionary or a ready decoder. Each function sets a Python exception
 * before it reports failure, so callers can chain them with || and return null at the first that
 * fails. Dictionaries and decoders that come out belong to the caller.
 */
#include "frame_options.h"

#include "arguments.h"

namespace zeltra::python {

// The two scales differ at the low end: -1 becomes 0, 0 becomes 1, and 1 and up stay as they are,
// so 0 and 1 ask for the same thing.
bool frame_threads(int threads, unsigned* library_threads) {
    if (threads < kAllCpus) {
        PyErr_Format(PyExc_ValueError,
                     "threads must be -1 (one per usable CPU), 0 (none besides the caller) or more, not %d", threads);
        return false;
    }
    // The library's 0 is every usable CPU, its 1 the caller alone.
    *library_threads = threads == kAllCpus ? 0 : threads == 0 ? 1 : static_cast<unsigned>(threads);
    return true;
}

bool make_dictionary(PyObject* zdict, zeltra_dictionary** dictionary) {
    *dictionary = nullptr;
    if (zdict == Py_None) return true;
    Py_buffer view;
    if (PyObject_GetBuffer(zdict, &view, PyBUF_SIMPLE) != 0) return false;
    // An empty buffer leaves *dictionary null and still counts as success, so b"" acts like None.
    if (view.len != 0) *dictionary = zeltra_dictionary_create(view.buf, static_cast<size_t>(view.len));
    const bool made = view.len == 0 || *dictionary != nullptr;
    PyBuffer_Release(&view);
    if (!made) PyErr_SetString(PyExc_MemoryError, "no memory for the dictionary, or one of 4 GiB or more");
    return made;
}

bool make_frame_options(int level, int threads, PyObject* block_size, zeltra_frame_options* options) {
    // The defaults come first because they would overwrite the fields set below.
    zeltra_frame_options_default(options);
    if (!check_level(level) || !frame_threads(threads, &options->threads)) return false;
    options->level = level;
    return parse_size(block_size, "block_size", kMinBlockSize, kMaxBlockSize, &options->block_size);
}

}  // namespace zeltra::python

namespace zeltra::python {

zeltra_decoder* make_decoder(unsigned threads, PyObject* max_block_size, PyObject* memory_limit) {
    std::uint32_t largest = 0;  // any block size the format allows
    if (!parse_size(max_block_size, "max_block_size", kMinBlockSize, UINT32_MAX, &largest)) return nullptr;
    unsigned long long limit = ZELTRA_DEFAULT_MEMORY_LIMIT;
    if (memory_limit != Py_None) {
        if (!PyLong_Check(memory_limit)) {
            PyErr_Format(PyExc_TypeError, "memory_limit must be None or an int, not %.100s",
                         Py_TYPE(memory_limit)->tp_name);
            return nullptr;
        }
        limit = PyLong_AsUnsignedLongLong(memory_limit);
        // The largest 64-bit value is also a valid limit, so only a pending exception tells a
        // failure from it. A negative int or 2**64 raises OverflowError here, which is replaced by
        // ValueError.
        if (limit == static_cast<unsigned long long>(-1) && PyErr_Occurred()) {
            PyErr_Clear();
            PyErr_SetString(PyExc_ValueError, "memory_limit must be None or 0 (no limit) or more bytes");
            return nullptr;
        }
    }
    zeltra_decoder* const decoder = zeltra_decoder_create(threads, largest);
    if (decoder == nullptr) {
        PyErr_NoMemory();
        return nullptr;
    }
    zeltra_decoder_set_memory_limit(decoder, limit);
    return decoder;
}

}  // namespace zeltra::python

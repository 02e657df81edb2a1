/*
 * Turns argument values that the codec cannot take into Python exceptions and a false return, so
 * that callers only have to return null. Limits count as allowed values at both ends.
 */
#include "arguments.h"

#include "codec/zeltra.h"

namespace zeltra::python {

bool check_level(int level) {
    if (level >= ZELTRA_MIN_LEVEL && level <= ZELTRA_MAX_LEVEL) return true;
    PyErr_Format(PyExc_ValueError, "level must be %d to %d, not %d", ZELTRA_MIN_LEVEL,
                 ZELTRA_MAX_LEVEL, level);
    return false;
}

bool check_block_input(std::size_t size) {
    // The block never grows beyond get_needed_buffer_size(size) = size + 4.
    constexpr std::size_t kLargest = UINT32_MAX - 4;
    if (size <= kLargest) return true;
    PyErr_Format(PyExc_ValueError, "%zu bytes do not fit in one block (at most %zu)", size, kLargest);
    return false;
}

bool parse_size(PyObject* object, const char* name, unsigned long min, unsigned long max,
                std::uint32_t* size) {
    if (object == Py_None) return true;
    if (!PyLong_Check(object)) {
        PyErr_Format(PyExc_TypeError, "%s must be None or an int, not %.100s", name,
                     Py_TYPE(object)->tp_name);
        return false;
    }
    const unsigned long value = PyLong_AsUnsignedLong(object);
    // A failed conversion returns the largest unsigned long, which can also be a real value, so
    // the pending exception decides. Negative ints such as -1 fail here too; their OverflowError
    // is cleared to give way to the ValueError below.
    const bool overflow = value == static_cast<unsigned long>(-1) && PyErr_Occurred();
    if (overflow) PyErr_Clear();
    if (overflow || value < min || value > max) {
        PyErr_Format(PyExc_ValueError, "%s must be None or %lu to %lu bytes", name, min, max);
        return false;
    }
    *size = static_cast<std::uint32_t>(value);
    return true;
}

}  // namespace zeltra::python

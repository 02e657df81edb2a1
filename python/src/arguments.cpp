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

}  // namespace zeltra::python

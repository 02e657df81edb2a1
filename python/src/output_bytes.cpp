/*
 * Hands out the very object that was written into; growing it may move it, so a pointer from
 * data() is stale after reserve().
 */
#include "output_bytes.h"

#include <limits>

namespace zeltra::python {

bool OutputBytes::reserve(std::size_t capacity_wanted) {
    // Python's sizes are signed: a larger value would turn negative in the cast below.
    if (capacity_wanted > static_cast<std::size_t>(std::numeric_limits<Py_ssize_t>::max())) {
        PyErr_NoMemory();
        return false;
    }
    const auto size = static_cast<Py_ssize_t>(capacity_wanted);
    if (bytes_ == nullptr) {
        bytes_ = PyBytes_FromStringAndSize(nullptr, size);
        return bytes_ != nullptr;
    }
    // On failure _PyBytes_Resize frees the object and sets it to null.
    return capacity() >= capacity_wanted || _PyBytes_Resize(&bytes_, size) == 0;
}

PyObject* OutputBytes::finish(std::size_t length) {
    if (bytes_ == nullptr) return PyBytes_FromStringAndSize(nullptr, 0);
    PyObject* result = bytes_;
    // Gives up ownership before the resize, which frees the object if it fails; the destructor
    // would otherwise release it again.
    bytes_ = nullptr;
    if (static_cast<std::size_t>(PyBytes_GET_SIZE(result)) != length &&
        _PyBytes_Resize(&result, static_cast<Py_ssize_t>(length)) != 0) {
        return nullptr;
    }
    return result;
}

}  // namespace zeltra::python

// A bytes object that the library writes into directly, then cut to the
// length written: the result reaches Python without a copy.
#pragma once

#include <cstddef>
#include <cstdint>

#include "python_api.h"

namespace zeltra::python {

class OutputBytes {
public:
    OutputBytes() = default;
    OutputBytes(const OutputBytes&) = delete;
    OutputBytes& operator=(const OutputBytes&) = delete;
    ~OutputBytes() { Py_XDECREF(bytes_); }

    // Makes room for capacity_wanted bytes in all, keeping those written so far;
    // false with MemoryError set.
    bool reserve(std::size_t capacity_wanted);

    // Null and 0 before the first reserve().
    std::uint8_t* data() {
        return bytes_ == nullptr ? nullptr : reinterpret_cast<std::uint8_t*>(PyBytes_AS_STRING(bytes_));
    }
    std::size_t capacity() const {
        return bytes_ == nullptr ? 0 : static_cast<std::size_t>(PyBytes_GET_SIZE(bytes_));
    }

    // The bytes object of the first length bytes (a new reference), or null
    // with an exception set; the builder is empty afterwards.
    PyObject* finish(std::size_t length);

private:
    PyObject* bytes_ = nullptr;
};

}  // namespace zeltra::python

// A read-only view of an argument with the buffer protocol (bytes,
// bytearray, memoryview, array, a contiguous numpy array), taken without a
// copy. The exporter keeps the memory in place and at its size until the
// view is released, so the library may read it with the GIL released.
#pragma once

#include <cstddef>
#include <cstdint>

#include "python_api.h"

namespace zeltra::python {

class InputBuffer {
public:
    InputBuffer() = default;
    InputBuffer(const InputBuffer&) = delete;
    InputBuffer& operator=(const InputBuffer&) = delete;
    ~InputBuffer() {
        if (view_.obj != nullptr) PyBuffer_Release(&view_);
    }

    // The target of the "y*" argument format.
    Py_buffer* view() { return &view_; }

    const std::uint8_t* data() const { return static_cast<const std::uint8_t*>(view_.buf); }
    std::size_t size() const { return static_cast<std::size_t>(view_.len); }

private:
    Py_buffer view_{};
};

}  // namespace zeltra::python

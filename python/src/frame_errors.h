// The Python exception for an error code of the frame library.
#pragma once

#include <cstddef>

#include "python_api.h"

namespace zeltra::python {

// MemoryError when memory ran out, RuntimeError when a thread could not be
// started, ZeltraError with the library's reason for anything about the
// data. Returns null.
PyObject* raise_frame_error(std::size_t code);

}  // namespace zeltra::python

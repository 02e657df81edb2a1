// zeltra.ZeltraError, raised for data that is not a valid block or stream,
// with the library's reason as its message and its zeltra.ErrorCode as
// .code.
#pragma once

#include "python_api.h"
#include "zeltra_frame.h"

namespace zeltra::python {

// Creates zeltra.ErrorCode and ZeltraError and adds them to module; false
// with an exception set.
bool add_error_class(PyObject* module);

// Sets ZeltraError(message) with code; returns null, for `return
// raise_error(...)`.
PyObject* raise_error(const char* message, zeltra_error code);

}  // namespace zeltra::python

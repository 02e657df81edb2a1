// zeltra.ZeltraError, raised for data that is not a valid block or stream,
// with the library's reason as its message.
#pragma once

#include "python_api.h"

namespace zeltra::python {

// Creates the class and adds it to module; false with an exception set.
bool add_error_class(PyObject* module);

// Sets ZeltraError(message); returns null, for `return raise_error(...)`.
PyObject* raise_error(const char* message);

}  // namespace zeltra::python

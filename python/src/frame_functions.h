// The one-call functions over the frame library: compress and decompress.
#pragma once

#include "python_api.h"

namespace zeltra::python {

bool add_frame_functions(PyObject* module);

}  // namespace zeltra::python

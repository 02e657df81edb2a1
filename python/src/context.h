// zeltra.ZeltraContext: one-call compression and decompression that keep
// their threads and buffers from call to call, for many small messages.
#pragma once

#include "python_api.h"

namespace zeltra::python {

bool add_context_type(PyObject* module);

}  // namespace zeltra::python

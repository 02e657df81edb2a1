// Questions about .zlt data answered without decoding it: frame_info (a
// frame's header) and content_size (of a whole stream).
#pragma once

#include "python_api.h"

namespace zeltra::python {

bool add_frame_queries(PyObject* module);

}  // namespace zeltra::python

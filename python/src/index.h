// zeltra.ZeltraIndex: range reads of a seekable .zlt source through the
// frame library's zeltra_index.
#pragma once

#include "python_api.h"

namespace zeltra::python {

bool add_index_type(PyObject* module);

}  // namespace zeltra::python

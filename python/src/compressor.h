// zeltra.ZeltraCompressor: one .zlt frame, compressed as its content comes
// in pieces, as lzma.LZMACompressor.
#pragma once

#include "python_api.h"

namespace zeltra::python {

bool add_compressor_type(PyObject* module);

}  // namespace zeltra::python

// zeltra.ZeltraDecompressor: one .zlt frame, decompressed as it comes in
// pieces, as lzma.LZMADecompressor.
#pragma once

#include "python_api.h"

namespace zeltra::python {

bool add_decompressor_type(PyObject* module);

}  // namespace zeltra::python

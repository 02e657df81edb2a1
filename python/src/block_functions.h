// The block-level functions, for callers that keep blocks themselves:
// compress_block, decompress_block, block_uncompressed_size, inplace_margin.
#pragma once

#include "python_api.h"

namespace zeltra::python {

bool add_block_functions(PyObject* module);

}  // namespace zeltra::python

// Checks of the arguments that several functions share; each returns false
// with ValueError set.
#pragma once

#include <cstddef>
#include <cstdint>

#include "python_api.h"

namespace zeltra::python {

bool check_level(int level);

// A whole argument fits in one block of the codec, whose sizes are 32 bits.
bool check_block_input(std::size_t size);

}  // namespace zeltra::python

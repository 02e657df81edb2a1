// Checks of the arguments that several functions share; each returns false
// with an exception set.
#pragma once

#include <cstddef>
#include <cstdint>

#include "python_api.h"

namespace zeltra::python {

bool check_level(int level);

// A whole argument fits in one block of the codec, whose sizes are 32 bits.
bool check_block_input(std::size_t size);

// object, None or an int from min to max, as *size (unchanged for None);
// false with TypeError or ValueError set, naming the argument.
bool parse_size(PyObject* object, const char* name, unsigned long min, unsigned long max,
                std::uint32_t* size);

}  // namespace zeltra::python

// Memory from the caller's callbacks, for the finders' tables (search/) and
// the optimal compressor's blocks.
#pragma once

#include <cstdint>

#include "codec/zeltra.h"

namespace zeltra::encode {

// n bytes from alloc, filled with zero; null (and nothing written) when
// alloc has none.
void* host_alloc_zeroed(AllocCallback alloc, std::uint32_t n);

// Gives pointer back to free unless it is null.
void host_release(FreeCallback free, void* pointer);

}  // namespace zeltra::encode

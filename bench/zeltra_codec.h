// ZELTRA at the given levels (1 to 12), each decoded by decompress_fast,
// decompress_small and decompress_bounded.
#pragma once

#include <vector>

#include "bench/codec.h"

namespace bench {

Codecs make_zeltra_codecs(const std::vector<int>& levels);

}  // namespace bench

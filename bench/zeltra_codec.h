// ZELTRA at levels 1, 3, 6 and 9, each decoded by decompress_fast,
// decompress_small and decompress_bounded.
#pragma once

#include "bench/codec.h"

namespace bench {

Codecs make_zeltra_codecs();

}  // namespace bench

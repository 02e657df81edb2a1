// memcpy as a codec: the ceiling no decoder can beat.
#pragma once

#include "bench/codec.h"

namespace bench {

CodecPointer make_memcpy_codec();

}  // namespace bench

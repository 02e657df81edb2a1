// The peer libraries' adapters, one source file each; CMake compiles an
// adapter only when it finds that library.
#pragma once

#include "bench/codec.h"

namespace bench {

Codecs make_zlib_codecs();        // zlib 1, 6, 9
Codecs make_libdeflate_codecs();  // libdeflate 6, 12
Codecs make_lz4_codecs();         // lz4, lz4hc 12
Codecs make_zstd_codecs();        // zstd 3, 19
Codecs make_xz_codecs();          // xz (liblzma) 6
Codecs make_brotli_codecs();      // brotli 11

}  // namespace bench

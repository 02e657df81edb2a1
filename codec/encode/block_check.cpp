/*
 * Decodes a finished block into a temporary buffer and compares the result with the input, and
 * offers the hook for a block that fails.
 */
#include "codec/encode/block_check.h"

#include <cstring>

#ifdef ZELTRA_ABORT_ON_BAD_BLOCK
#include <cstdio>
#include <cstdlib>
#endif

namespace zeltra::encode {

bool block_decodes_to(const std::uint8_t* block, std::uint32_t length,
                      const std::uint8_t* input, std::uint32_t size, AllocCallback alloc,
                      FreeCallback free, const std::uint8_t* dict, std::uint32_t dict_size) {
    // An empty input asks for one byte, since an allocator may return null for zero.
    auto* output = static_cast<std::uint8_t*>(alloc(size != 0 ? size : 1));
    if (output == nullptr) return false;
    // The decoded size is compared first, so memcmp runs only when it equals size.
    const bool same = zeltra_decompress_bounded_dict(block, length, output, size, dict,
                                                     dict_size) == size &&
                      std::memcmp(output, input, size) == 0;
    free(output);
    return same;
}

void report_bad_block() {
#ifdef ZELTRA_ABORT_ON_BAD_BLOCK
    std::fputs("zeltra: a block failed its decoding check\n", stderr);
    std::abort();
#endif
}

}  // namespace zeltra::encode

/*
 * Answers queries from a block's first bytes, arithmetic or constants, without decoding anything.
 */
#include "codec/format/block_format.h"
#include "codec/zeltra.h"

namespace zeltra {

extern "C" ZELTRA_API std::uint32_t zeltra_get_uncompressed_size(const std::uint8_t* block) {
    // The null test must come first, as has_magic reads two bytes.
    if (block == nullptr || !format::has_magic(block)) return 0;
    return format::load_le32(block + format::kSizeOffset);
}

extern "C" ZELTRA_API std::uint32_t zeltra_get_needed_buffer_size(std::uint32_t n) {
    // Wraps above 0xFFFFFFFB: 0xFFFFFFFC gives 0.
    return n + 4;
}

extern "C" ZELTRA_API LibraryInfo* zeltra_get_library_info(LibraryInfo* info) {
    info->revision_major = 5;
    info->revision_minor = 27;
    info->fast_decoder_size = 814;
    info->small_decoder_size = 468;
    return info;
}

}  // namespace zeltra

/*
 * Passes the decoder's byte count through unless a nonzero checksum disagrees; with checksum 0 the
 * output is not read.
 */
#include "codec/decode/checked_result.h"

#include "codec/format/checksum.h"

namespace zeltra::decode {

std::uint32_t checked_result(std::uint32_t checksum, std::uint32_t uncompressed_size,
                             const std::uint8_t* output, std::uint32_t written) {
    if (checksum != 0 && format::block_checksum(output, uncompressed_size) != checksum) return 0;
    return written;
}

}  // namespace zeltra::decode

#pragma once

#include <cstdint>

#include "codec/format/block_format.h"
#include "codec/format/checksum.h"

namespace zeltra::decode {

// What a decoder returns once the stream is decoded: the bytes written, or 0
// when the header carries a checksum that the first uncompressed_size bytes
// of the output do not match (whatever number of bytes was written).
inline std::uint32_t checked_result(const std::uint8_t* block, const std::uint8_t* output,
                                    std::uint32_t written) {
    const BlockHeader header = format::read_header(block);
    if (header.checksum != 0 &&
        format::block_checksum(output, header.uncompressed_size) != header.checksum)
        return 0;
    return written;
}

}  // namespace zeltra::decode

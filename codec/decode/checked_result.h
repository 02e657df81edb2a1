#pragma once

#include <cstdint>

namespace zeltra::decode {

// What a decoder returns once the stream is decoded: the bytes written, or 0
// when the header's checksum is not 0 and the first uncompressed_size bytes
// of the output do not match it (whatever number of bytes was written).
// Shared by every decoder, out of line.
std::uint32_t checked_result(std::uint32_t checksum, std::uint32_t uncompressed_size,
                             const std::uint8_t* output, std::uint32_t written);

}  // namespace zeltra::decode

#include "frame/frame_format.h"

#include <cstring>

#include "frame/little_endian.h"

namespace zeltra::frame {

std::size_t encode_header(const FrameHeader& header, std::uint8_t* out) {
    std::memcpy(out, kMagic, sizeof kMagic);
    out[4] = kVersion;
    out[5] = header.content_size ? kFlagContentSize : 0;
    store_le32(out + 6, header.block_size);
    if (!header.content_size) return kHeaderBaseSize;
    store_le64(out + kHeaderBaseSize, *header.content_size);
    return kMaxHeaderSize;
}

}  // namespace zeltra::frame

/*
 * Supplies the default skip, which reads into a scratch buffer and drops the bytes: skipping 40000
 * asks for 16384, 16384 and 7232.
 */
#include "frame/byte_stream.h"

#include <algorithm>

namespace zeltra::frame {

std::uint64_t ByteSource::skip(std::uint64_t size) {
    std::uint8_t discard[16384];
    std::uint64_t skipped = 0;
    while (skipped < size) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof discard, size - skipped));
        const std::size_t got = read(discard, want);
        skipped += got;
        // A short read means the input has ended.
        if (got < want) break;
    }
    return skipped;
}

}  // namespace zeltra::frame

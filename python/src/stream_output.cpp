/*
 * Grows the output only once its room is used up.
 */
#include "stream_output.h"

#include <algorithm>

namespace zeltra::python {
namespace {

constexpr std::size_t kFirstCapacity = 32 << 10;

}  // namespace

bool StreamOutput::make_room(std::size_t wanted) {
    const std::size_t capacity = bytes_.capacity();
    if (full() || written_ < capacity) return true;
    // With 32768 bytes written, wanted 0 and limit_ 50000, doubling gives 65536, cut to 50000.
    const std::size_t grown = std::max({written_ + wanted, 2 * capacity, kFirstCapacity});
    return bytes_.reserve(std::min(grown, limit_));
}

}  // namespace zeltra::python

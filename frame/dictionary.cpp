#include "frame/dictionary.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace zeltra::frame {

Dictionary::Dictionary(const uint8_t* bytes, size_t size)
    : bytes_(bytes, bytes + size), id_(static_cast<uint32_t>(XXH64(bytes_.data(), size, 0))) {}

}  // namespace zeltra::frame

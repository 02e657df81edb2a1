/*
 * Caps how much of a dictionary is kept, then copies that tail directly before the input so
 * matches can run back into it.
 */
#include "codec/encode/dictionary_input.h"

#include <cstring>

namespace zeltra::encode {

std::uint32_t dictionary_prefix(std::uint32_t dict_size, std::uint32_t size, std::uint32_t reach) {
    std::uint32_t prefix = dict_size < reach ? dict_size : reach;
    // Keeps prefix + size from wrapping: with size 0xFFFFFFF0, at most 15 dictionary bytes fit.
    const std::uint32_t room = 0xFFFFFFFFu - size;
    return prefix < room ? prefix : room;
}

JoinedInput join_dictionary(AllocCallback alloc, const std::uint8_t* input, std::uint32_t size,
                            const std::uint8_t* dict, std::uint32_t dict_size,
                            std::uint32_t prefix) {
    JoinedInput joined{nullptr, prefix, prefix + size};
    joined.bytes = static_cast<std::uint8_t*>(alloc(joined.size));
    // The sizes are already set here, so only null bytes tells of failure.
    if (joined.bytes == nullptr) return joined;
    // Drops the oldest bytes: 100 with prefix 30 copies from 70.
    std::memcpy(joined.bytes, dict + (dict_size - prefix), prefix);
    std::memcpy(joined.bytes + prefix, input, size);
    return joined;
}

}  // namespace zeltra::encode

/*
 * Copies a dictionary's bytes and hashes them into its id.
 */
#include "frame/dictionary.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace zeltra::frame {

uint32_t dictionary_id_of(const uint8_t* bytes, size_t size) { return static_cast<uint32_t>(XXH64(bytes, size, 0)); }

// The id hashes the copy, so bytes_ must stay declared before id_.
Dictionary::Dictionary(const uint8_t* bytes, size_t size)
    : bytes_(bytes, bytes + size), id_(dictionary_id_of(bytes_.data(), size)) {}

}  // namespace zeltra::frame

/*
 * Zero-fills the caller's memory and lets null pass through both ways, so a partly failed set-up
 * can be released whole.
 */
#include "codec/encode/host_memory.h"

#include <cstring>

namespace zeltra::encode {

void* host_alloc_zeroed(AllocCallback alloc, std::uint32_t n) {
    void* pointer = alloc(n);
    if (pointer != nullptr) std::memset(pointer, 0, n);
    return pointer;
}

void host_release(FreeCallback free, void* pointer) {
    if (pointer != nullptr) free(pointer);
}

}  // namespace zeltra::encode

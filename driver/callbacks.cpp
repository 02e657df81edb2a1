/*
 * Adapts the platform's memory functions to the codec's callback types; the progress callback lets
 * every compression continue.
 */
#include "driver/callbacks.h"

#include "driver/platform.h"

namespace zeltra::driver {

void* driver_alloc(std::uint32_t n) { return platform::allocate_memory(n); }

bool driver_free(void* pointer) {
    platform::release_memory(pointer);
    return true;
}

bool driver_progress(std::uint32_t, std::uint32_t) { return true; }

}  // namespace zeltra::driver

// The bytes of a dictionary as the block codec takes them: no ownership,
// no allocation, so that the WebAssembly modules use it as it is.
#pragma once

#include <stdint.h>

namespace zeltra::frame {

// size 0 is no dictionary.
struct DictionaryView {
    const uint8_t* data = nullptr;
    uint32_t size = 0;
};

}  // namespace zeltra::frame

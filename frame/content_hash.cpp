#include "frame/content_hash.h"

// The header's inline form: the library carries its own copy of XXH64, so
// that its users need not install libxxhash, and exports none of its names.
#define XXH_INLINE_ALL
#include <xxhash.h>

namespace zeltra::frame {

struct ContentHash::State {
    XXH64_state_t xxh;
};

ContentHash::ContentHash() : state_(std::make_unique<State>()) { reset(); }

void ContentHash::reset() { XXH64_reset(&state_->xxh, 0); }

ContentHash::~ContentHash() = default;

void ContentHash::update(const std::uint8_t* data, std::size_t size) {
    if (size != 0) XXH64_update(&state_->xxh, data, size);
}

std::uint64_t ContentHash::digest() const { return XXH64_digest(&state_->xxh); }

}  // namespace zeltra::frame

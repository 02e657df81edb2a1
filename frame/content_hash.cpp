#include "frame/content_hash.h"

#define XXH_STATIC_LINKING_ONLY
#include <xxhash.h>

namespace zeltra::frame {

struct ContentHash::State {
    XXH64_state_t xxh;
};

ContentHash::ContentHash() : state_(std::make_unique<State>()) { XXH64_reset(&state_->xxh, 0); }

ContentHash::~ContentHash() = default;

void ContentHash::update(const std::uint8_t* data, std::size_t size) {
    if (size != 0) XXH64_update(&state_->xxh, data, size);
}

std::uint64_t ContentHash::digest() const { return XXH64_digest(&state_->xxh); }

}  // namespace zeltra::frame

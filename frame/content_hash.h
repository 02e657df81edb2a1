// The XXH64 (seed 0) of a frame's content, fed in order block by block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace zeltra::frame {

class ContentHash {
public:
    ContentHash();
    ~ContentHash();
    ContentHash(const ContentHash&) = delete;
    ContentHash& operator=(const ContentHash&) = delete;

    void reset();
    void update(const std::uint8_t* data, std::size_t size);
    std::uint64_t digest() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace zeltra::frame

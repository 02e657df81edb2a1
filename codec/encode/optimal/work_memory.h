// Lays arrays out one after another in a block of working memory. A layout
// over no memory only adds up the block's size, so that sizing and carving
// cannot disagree.
#pragma once

#include <cstdint>

namespace zeltra::encode {

class WorkMemory {
public:
    explicit WorkMemory(void* memory) : base_(static_cast<std::uint8_t*>(memory)) {}

    // The next count elements, 8-byte aligned; null when laying out nothing.
    template <typename T>
    T* take(std::uint64_t count) {
        T* result = base_ != nullptr ? reinterpret_cast<T*>(base_ + used_) : nullptr;
        used_ += (count * sizeof(T) + 7) & ~std::uint64_t{7};
        return result;
    }

    std::uint64_t used() const { return used_; }

private:
    std::uint8_t* base_;
    std::uint64_t used_ = 0;
};

}  // namespace zeltra::encode

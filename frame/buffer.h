// A byte buffer that grows on demand and leaves new bytes uninitialised: a
// block buffer is always written before it is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace zeltra::frame {

class Buffer {
public:
    std::uint8_t* data() { return bytes_.get(); }
    const std::uint8_t* data() const { return bytes_.get(); }

    // Makes room for at least size bytes; the contents are not kept.
    void reserve(std::size_t size) {
        if (size <= capacity_) return;
        bytes_.reset(new std::uint8_t[size]);
        capacity_ = size;
    }

private:
    std::unique_ptr<std::uint8_t[]> bytes_;
    std::size_t capacity_ = 0;
};

}  // namespace zeltra::frame

// A byte buffer that grows on demand and leaves new bytes uninitialised: a
// block buffer is always written before it is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace zeltra::frame {

class Buffer {
public:
    std::uint8_t* data() { return bytes_.get(); }
    const std::uint8_t* data() const { return bytes_.get(); }

    std::size_t capacity() const { return capacity_; }

    // Makes room for at least size bytes; the contents are not kept, and
    // the old bytes go before the new ones come.
    void reserve(std::size_t size) {
        if (size <= capacity_) return;
        release();
        bytes_.reset(new std::uint8_t[size]);
        capacity_ = size;
    }

    // Makes room for at least size bytes, at most most, keeping the first
    // kept: the capacity doubles, so that bytes arriving in small pieces are
    // copied a few times in all, and goes straight to most past half of it,
    // so that the old and the new bytes never hold more than 1.5 times most.
    void grow(std::size_t size, std::size_t kept, std::size_t most) {
        if (size <= capacity_) return;
        std::size_t capacity = 2 * capacity_ > most / 2 ? most : 2 * capacity_;
        if (capacity < size) capacity = size;
        std::unique_ptr<std::uint8_t[]> bytes(new std::uint8_t[capacity]);
        if (kept != 0) std::memcpy(bytes.get(), bytes_.get(), kept);
        bytes_ = std::move(bytes);
        capacity_ = capacity;
    }

    void release() {
        bytes_.reset();
        capacity_ = 0;
    }

private:
    std::unique_ptr<std::uint8_t[]> bytes_;
    std::size_t capacity_ = 0;
};

}  // namespace zeltra::frame

// Frame sources and sinks in memory.
#pragma once

#include <algorithm>
#include <cstring>
#include <vector>

#include "frame/byte_stream.h"

namespace zeltra::frame {

class MemorySource : public ByteSource {
public:
    // Keeps only the pointer, so the bytes must outlive the source.
    MemorySource(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::size_t read(std::uint8_t* buffer, std::size_t size) override {
        // position_ never passes size_, so this cannot wrap; at the end it gives 0.
        const std::size_t n = std::min(size, size_ - position_);
        // memcpy must not get a null pointer even for 0 bytes, and an empty source may have one.
        if (n != 0) std::memcpy(buffer, data_ + position_, n);
        position_ += n;
        return n;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
};

class VectorSink : public ByteSink {
public:
    void write(const std::uint8_t* data, std::size_t size) override { bytes.insert(bytes.end(), data, data + size); }
    std::vector<std::uint8_t> bytes;
};

}  // namespace zeltra::frame

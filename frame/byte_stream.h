// Where the frame code reads from and writes to. The tool implements these
// over file descriptors, the tests and the fuzzer over memory. Errors of the
// underlying source or sink are thrown by the implementation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace zeltra::frame {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Reads up to size bytes; fewer only at the end of the input.
    virtual std::size_t read(std::uint8_t* buffer, std::size_t size) = 0;
    // Passes over up to size bytes; returns how many there were. The default
    // reads them; a seekable source may do better.
    virtual std::uint64_t skip(std::uint64_t size);
};

class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual void write(const std::uint8_t* data, std::size_t size) = 0;
};

// Called after each block with the content bytes and the frame bytes done so
// far (read when decompressing, written when compressing).
using ProgressFunction = std::function<void(std::uint64_t content, std::uint64_t framed)>;

}  // namespace zeltra::frame

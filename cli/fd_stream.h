// Frame sources and sinks over file descriptors. System errors are thrown as
// std::runtime_error with the system's reason.
#pragma once

#include "frame/byte_stream.h"

namespace zeltra::cli {

[[noreturn]] void throw_system_error();

class DescriptorSource : public frame::ByteSource {
public:
    explicit DescriptorSource(int descriptor);
    std::size_t read(std::uint8_t* buffer, std::size_t size) override;
    std::uint64_t skip(std::uint64_t size) override;

private:
    int descriptor_;
    bool seekable_;
};

class DescriptorSink : public frame::ByteSink {
public:
    explicit DescriptorSink(int descriptor) : descriptor_(descriptor) {}
    void write(const std::uint8_t* data, std::size_t size) override;

private:
    int descriptor_;
};

}  // namespace zeltra::cli

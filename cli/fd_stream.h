// Reading and writing file descriptors whole. System errors are thrown as
// std::runtime_error with the system's reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>

namespace zeltra::cli {

[[noreturn]] void throw_system_error();

// Reads up to size bytes; fewer only at the end of the input.
std::size_t read_fully(int descriptor, std::uint8_t* buffer, std::size_t size);

// A failed write, told apart from read errors so that the message can name
// the output.
struct WriteError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Throws WriteError.
void write_fully(int descriptor, const std::uint8_t* data, std::size_t size);

// Passes over up to size bytes, seeking in a regular file; returns how many
// there were.
std::uint64_t skip_bytes(int descriptor, std::uint64_t size);

}  // namespace zeltra::cli

// The files a run measures.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace bench {

// Every codec here takes inputs up to this size; lz4, counting in int, is
// the strictest.
inline constexpr std::uint64_t kMaxInputSize = 0x7E000000;

// A file or folder that cannot be read; what() says which and why.
class InputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The files named, with each folder replaced by the regular files in it,
// sorted by name.
std::vector<std::string> expand_inputs(const std::vector<std::string>& inputs);

std::vector<std::uint8_t> read_file(const std::string& path);

}  // namespace bench

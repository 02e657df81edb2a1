/*
 * Grows a buffer 64 KiB at a time until a read comes up short, then builds one shared dictionary
 * from it.
 */
#include "cli/dictionary_file.h"

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "cli/fd_stream.h"
#include "cli/input_file.h"

namespace zeltra::cli {

std::shared_ptr<const frame::Dictionary> read_dictionary(const std::string& path) {
    const InputFile file(path);
    constexpr std::size_t kChunk = 1u << 16;
    std::vector<std::uint8_t> bytes;
    for (;;) {
        const std::size_t at = bytes.size();
        bytes.resize(at + kChunk);
        const std::size_t got = read_fully(file.descriptor(), bytes.data() + at, kChunk);
        bytes.resize(at + got);
        // A file of exactly 65536 bytes fills the first chunk and ends on a second read of 0.
        if (got < kChunk) break;
        if (bytes.size() > UINT32_MAX) throw std::runtime_error("dictionary of 4 GiB or more");
    }
    return std::make_shared<const frame::Dictionary>(bytes.data(), bytes.size());
}

}  // namespace zeltra::cli

// Compresses arbitrary bytes with a dictionary at every level and checks
// that every decoder gives them back with the same dictionary. The first
// fuzz byte chooses the level (its value modulo 12, plus 1), the next two
// how many of the rest are the dictionary; the input follows it. The
// dictionary's bytes come again, changed here and there, in the input as
// often as not, so that blocks copy from it and across its end.
#include <cstdint>
#include <cstring>
#include <vector>

#include "codec/zeltra.h"
#include "round_trip_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t kSettings = 3;
    if (size <= kSettings || size - kSettings > (1u << 22)) return 0;
    const int level = ZELTRA_MIN_LEVEL + data[0] % ZELTRA_MAX_LEVEL;
    const std::size_t rest = size - kSettings;
    const std::size_t dict_size = (std::size_t{data[1]} | std::size_t{data[2]} << 8) % (rest + 1);
    const std::uint8_t* const dict = data + kSettings;
    std::vector<std::uint8_t> input(dict + dict_size, data + size);
    if ((data[0] & 0x80) != 0) {
        // The dictionary's last bytes first, every 13th changed.
        std::vector<std::uint8_t> again(dict, dict + dict_size);
        for (std::size_t i = 0; i < again.size(); i += 13) again[i] ^= 1;
        input.insert(input.begin(), again.begin(), again.end());
    }
    if (input.empty()) return 0;
    const auto input_size = static_cast<std::uint32_t>(input.size());

    fuzz::Buffer exact_input(input_size);
    std::memcpy(exact_input.bytes, input.data(), input_size);
    fuzz::Buffer exact_dict(dict_size);
    if (dict_size != 0) std::memcpy(exact_dict.bytes, dict, dict_size);
    fuzz::Buffer block(zeltra::get_needed_buffer_size(input_size));
    const std::uint32_t length = zeltra::compress_level_dict(exact_input.bytes, input_size, block.bytes, level,
                                                             exact_dict.bytes, static_cast<std::uint32_t>(dict_size));
    if (length == 0) return 0;
    fuzz::check_decoders(exact_input.bytes, input_size, block.bytes, length, exact_dict.bytes,
                         static_cast<std::uint32_t>(dict_size));
    return 0;
}

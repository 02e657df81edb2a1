// Compresses arbitrary bytes at levels 10 to 12 and checks that every
// decoder gives them back. The first fuzz byte chooses the call: its value
// modulo 3 the level, bit 7 no checksum.
#include <cstdint>
#include <cstring>

#include "codec/encode/optimal/optimal_compressor.h"
#include "codec/zeltra.h"
#include "round_trip_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size <= 1 || size - 1 > (1u << 24)) return 0;
    const std::uint32_t level = zeltra::encode::kFirstOptimalLevel + data[0] % 3;
    const std::uint32_t no_checksum = data[0] >> 7;
    const auto input_size = static_cast<std::uint32_t>(size - 1);

    fuzz::Buffer input(input_size);
    std::memcpy(input.bytes, data + 1, input_size);
    fuzz::Buffer block(zeltra::get_needed_buffer_size(input_size));
    const std::uint32_t length = zeltra::encode::compress_optimal(
        input.bytes, input_size, block.bytes, level, fuzz::host_alloc, fuzz::host_free,
        no_checksum);
    if (length == 0) return 0;
    // These levels give no block that is not smaller than the input.
    if (length > input_size) fuzz::fail("block not smaller than the input");
    fuzz::check_decoders(input.bytes, input_size, block.bytes, length);
    return 0;
}

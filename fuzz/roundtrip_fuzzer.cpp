// Compresses arbitrary bytes with an arbitrary window, checks that the block
// is the one the plain reference search makes, and that every decoder gives
// the bytes back. The first five fuzz bytes choose the call: the low bit of
// the first asks for no checksum, the next four are the window.
#include <cstdint>
#include <cstring>
#include <vector>

#include "codec/format/block_format.h"
#include "codec/zeltra.h"
#include "round_trip_check.h"
#include "support/encode_reference_search.h"

using fuzz::Buffer;
using fuzz::fail;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t kSettings = 5;
    if (size <= kSettings || size - kSettings > 0xFFFFFFF0u) return 0;
    const std::uint32_t no_checksum = data[0] & 1;
    const std::uint32_t window = zeltra::format::load_le32(data + 1);
    const auto input_size = static_cast<std::uint32_t>(size - kSettings);

    Buffer input(input_size);
    std::memcpy(input.bytes, data + kSettings, input_size);
    Buffer block(zeltra::get_needed_buffer_size(input_size));
    const std::uint32_t length =
        zeltra::compress_block(input.bytes, input_size, block.bytes, window, fuzz::host_alloc,
                               fuzz::host_free, nullptr, no_checksum);
    const std::vector<std::uint8_t> expected = zeltra::reference::compress_reference(
        std::vector<std::uint8_t>(input.bytes, input.bytes + input_size), window, no_checksum);
    if (expected.size() != length || std::memcmp(expected.data(), block.bytes, length) != 0) {
        fail("block differs from the reference search's");
    }
    if (length == 0) return 0;
    fuzz::check_decoders(input.bytes, input_size, block.bytes, length);
    return 0;
}

#include "driver/decompress_mode.h"

#include <cstdio>

#include "codec/zeltra.h"
#include "driver/buffer.h"
#include "driver/exit_codes.h"
#include "driver/messages.h"

namespace zeltra::driver {
namespace {

// The magic and the size field: what get_uncompressed_size reads.
constexpr std::uint32_t kSizeFieldEnd = 6;

}  // namespace

int decompress_file(const std::uint8_t* block, std::uint32_t size, const platform::FileHandle& output) {
    const std::uint32_t decoded_size = size < kSizeFieldEnd ? 0 : get_uncompressed_size(block);
    if (decoded_size == 0) {
        std::printf("\n Error: Not a valid compressed file.");
        return kExitInvalidBlock;
    }
    std::printf("\n Uncompressed Size: %u", decoded_size);
    Buffer decoded = allocate_buffer(decoded_size);
    if (!decoded) return report_out_of_memory();
    // The block may be damaged or cut short: only the bounded decoder keeps
    // within both buffers whatever it holds.
    // A stream that ends short of the header's size has lost data, even when
    // no checksum is there to tell.
    const std::uint32_t written = decompress_bounded(block, size, decoded.get(), decoded_size);
    if (written != decoded_size) {
        std::printf("\n Error: Compressed data is damaged.");
        return kExitInvalidBlock;
    }
    if (!platform::write_fully(output, decoded.get(), written)) return report_write_failure();
    std::printf("\n Compressed Size: %u Uncompressed Size: %u", size, written);
    return kExitSuccess;
}

}  // namespace zeltra::driver

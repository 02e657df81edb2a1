#include "driver/decoder_checks.h"

#include <cstdio>
#include <cstring>

#include "codec/zeltra.h"
#include "driver/buffer.h"
#include "driver/exit_codes.h"
#include "driver/messages.h"

namespace zeltra::driver {
namespace {

int failed() {
    std::printf("FAILED!");
    return kExitCheckFailed;
}

}  // namespace

int check_decoders(const std::uint8_t* block, const std::uint8_t* input, std::uint32_t size) {
    std::printf("\n Testing decompression of fast decompressor.. ");
    const std::uint32_t decoded_size = get_uncompressed_size(block);
    Buffer decoded = allocate_buffer(decoded_size);
    if (!decoded) return report_out_of_memory();
    // The comparisons below cover size bytes of the decode buffer.
    if (decoded_size != size) return failed();
    if (decompress_fast(block, decoded.get()) != size) return failed();
    if (std::memcmp(decoded.get(), input, size) != 0) return failed();
    std::printf("OK.");

    std::printf("\n Testing decompression of small decompressor.. ");
    // Nothing the fast decoder left behind may pass for the small one's output.
    std::memset(decoded.get(), 0, size);
    if (decompress_small(block, decoded.get()) == 0) {
        std::printf("\n Checksum error..");
        return failed();
    }
    if (std::memcmp(decoded.get(), input, size) != 0) return failed();
    std::printf("OK.");
    return kExitSuccess;
}

}  // namespace zeltra::driver

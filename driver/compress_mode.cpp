/*
 * Builds the block in memory, writes it out, then decodes that same memory to compare it with the
 * input. The first step that fails ends the run with an exit code.
 */
#include "driver/compress_mode.h"

#include <cstdio>

#include "codec/zeltra.h"
#include "driver/buffer.h"
#include "driver/callbacks.h"
#include "driver/decoder_checks.h"
#include "driver/exit_codes.h"
#include "driver/messages.h"

namespace zeltra::driver {

int compress_file(const std::uint8_t* input, std::uint32_t size, std::uint32_t window,
                  const platform::FileHandle& output) {
    if (size == 0) {
        std::printf("\n Error: No data read from input file!");
        return kExitNoData;
    }
    // size must not exceed kMaxCompressInput, or the needed size wraps to a tiny buffer.
    Buffer block = allocate_buffer(get_needed_buffer_size(size));
    if (!block) return report_out_of_memory();
    std::printf("\n Compressing ..\n");
    // The final 0 keeps the checksum in the header, which the decoders then verify.
    const std::uint32_t block_size = compress_block(input, size, block.get(), window, driver_alloc,
                                                    driver_free, driver_progress, 0);
    if (block_size == 0) {
        std::printf("\n Error: Could not compress!");
        return kExitCompressFailed;
    }
    std::printf("\r Original Size: %u Compressed Size: %u Ratio: %.02f", size, block_size,
                static_cast<double>(block_size) / static_cast<double>(size));
    if (!platform::write_fully(output, block.get(), block_size)) return report_write_failure();
    // The block is already written here, so a failed check changes the exit code but leaves the
    // output in place.
    return check_decoders(block.get(), input, size);
}

}  // namespace zeltra::driver

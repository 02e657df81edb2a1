// zeltra_compress_level: zeltra_compress_block for the common case, with the
// C heap for its tables and the window of a level; the optimal parse above,
// each of its blocks checked by decoding it.
#include <cstdlib>

#include "codec/encode/block_check.h"
#include "codec/encode/optimal/optimal_compressor.h"
#include "codec/zeltra.h"

namespace {

// Level 1 reaches 4 KiB back; each level above it doubles the reach.
constexpr std::uint32_t kLevelOneWindow = 4096;
// What a block of the optimal parse that fails its check gives way to.
constexpr int kFallbackLevel = 9;

void* heap_alloc(std::uint32_t n) { return std::malloc(n); }

bool heap_free(void* pointer) {
    std::free(pointer);
    return true;
}

}  // namespace

extern "C" ZELTRA_API std::uint32_t zeltra_compress_level(const std::uint8_t* input,
                                                        std::uint32_t size, std::uint8_t* output,
                                                        int level) {
    if (level < ZELTRA_MIN_LEVEL || level > ZELTRA_MAX_LEVEL) return 0;
    if (level >= static_cast<int>(zeltra::encode::kFirstOptimalLevel)) {
        const std::uint32_t length = zeltra::encode::compress_optimal(
            input, size, output, static_cast<std::uint32_t>(level), heap_alloc, heap_free, 0);
        if (length == 0 ||
            zeltra::encode::block_decodes_to(output, length, input, size, heap_alloc, heap_free)) {
            return length;
        }
        zeltra::encode::report_bad_block();
        level = kFallbackLevel;
    }
    const std::uint32_t window = kLevelOneWindow << (level - 1);
    return zeltra_compress_block(input, size, output, window, heap_alloc, heap_free, nullptr, 0);
}

// zeltra_compress_level: zeltra_compress_block for the common case, with the
// C heap for its tables and the window of a level; the optimal parse above,
// each of its blocks checked by decoding it.
#include <cstdlib>

#include "codec/encode/block_check.h"
#include "codec/encode/dictionary_input.h"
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

// The optimal parse of a level, after the bytes of a dictionary that its
// window reaches when there is one (dict_size != 0).
std::uint32_t compress_optimal_level(const std::uint8_t* input, std::uint32_t size,
                                     std::uint8_t* output, std::uint32_t level,
                                     const std::uint8_t* dict, std::uint32_t dict_size) {
    using namespace zeltra::encode;
    if (dict_size == 0) return compress_optimal(input, size, output, level, heap_alloc, heap_free, 0);
    if (size == 0) return 0;
    const std::uint32_t prefix =
        dictionary_prefix(dict_size, size, optimal_settings(level).window);
    const JoinedInput joined = join_dictionary(heap_alloc, input, size, dict, dict_size, prefix);
    if (joined.bytes == nullptr) return 0;
    const std::uint32_t length = compress_optimal(joined.bytes, joined.size, output, level,
                                                  heap_alloc, heap_free, 0, prefix);
    heap_free(joined.bytes);
    return length;
}

}  // namespace

extern "C" ZELTRA_API std::uint32_t zeltra_compress_level_dict(const std::uint8_t* input,
                                                             std::uint32_t size,
                                                             std::uint8_t* output, int level,
                                                             const std::uint8_t* dict,
                                                             std::uint32_t dict_size) {
    if (level < ZELTRA_MIN_LEVEL || level > ZELTRA_MAX_LEVEL) return 0;
    if (dict == nullptr) dict_size = 0;
    if (level >= static_cast<int>(zeltra::encode::kFirstOptimalLevel)) {
        const std::uint32_t length = compress_optimal_level(
            input, size, output, static_cast<std::uint32_t>(level), dict, dict_size);
        if (length == 0 || zeltra::encode::block_decodes_to(output, length, input, size,
                                                            heap_alloc, heap_free, dict,
                                                            dict_size)) {
            return length;
        }
        zeltra::encode::report_bad_block();
        level = kFallbackLevel;
    }
    const std::uint32_t window = kLevelOneWindow << (level - 1);
    return zeltra_compress_block_dict(input, size, output, window, heap_alloc, heap_free, nullptr,
                                      0, dict, dict_size);
}

extern "C" ZELTRA_API std::uint32_t zeltra_compress_level(const std::uint8_t* input,
                                                        std::uint32_t size, std::uint8_t* output,
                                                        int level) {
    return zeltra_compress_level_dict(input, size, output, level, nullptr, 0);
}

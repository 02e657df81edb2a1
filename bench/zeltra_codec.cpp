/*
 * Runs ZELTRA through the Codec calls, with one codec object per level and three decoders to
 * choose from. The position of a name in decoder_names comes back to decompress as the decoder
 * number and selects the function. Compression takes one of two paths by level, and just the lower
 * one passes a window and the allocation callbacks.
 */
#include "bench/zeltra_codec.h"

#include <cstdlib>

#include "codec/zeltra.h"

namespace bench {
namespace {

void* allocate(std::uint32_t size) { return std::malloc(size); }

bool release(void* pointer) {
    std::free(pointer);
    return true;
}

// The order must match decoder_names, whose positions are the numbers decompress receives.
enum Decoder : std::size_t { kFast, kSmall, kBounded };

class ZeltraCodec final : public Codec {
public:
    explicit ZeltraCodec(int level) : level_(level) {}

    std::string name() const override { return "zeltra"; }
    std::string level() const override { return std::to_string(level_); }

    std::size_t max_compressed_size(std::size_t size) const override {
        return zeltra::get_needed_buffer_size(static_cast<std::uint32_t>(size));
    }

    // A level's window is 4 KiB doubled level - 1 times, as the driver's;
    // levels above 9 are the optimal parse of compress_level.
    std::size_t compress(const std::uint8_t* input, std::size_t size, std::uint8_t* output,
                         std::size_t) override {
        if (level_ > 9) {
            return zeltra::compress_level(input, static_cast<std::uint32_t>(size), output, level_);
        }
        // Level 1 gives 4096, level 6 gives 131072 and level 9 gives 1048576. A level below 1
        // would make the shift count negative, which is undefined.
        const std::uint32_t window = std::uint32_t{4096} << (level_ - 1);
        return zeltra::compress_block(input, static_cast<std::uint32_t>(size), output, window,
                                      allocate, release, nullptr, 0);
    }

    std::vector<std::string> decoder_names() const override { return {"fast", "small", "bounded"}; }

    std::size_t decompress(std::size_t decoder, const std::uint8_t* block, std::size_t block_size,
                           std::uint8_t* output, std::size_t size) override {
        // Only decompress_bounded is told the sizes of block and output; the other two get bare
        // pointers.
        switch (decoder) {
            case kFast:
                return zeltra::decompress_fast(block, output);
            case kSmall:
                return zeltra::decompress_small(block, output);
            case kBounded:
                return zeltra::decompress_bounded(block, static_cast<std::uint32_t>(block_size), output,
                                                  static_cast<std::uint32_t>(size));
        }
        // Reached just for a number outside the three decoders.
        return 0;
    }

private:
    int level_;
};

}  // namespace

Codecs make_zeltra_codecs(const std::vector<int>& levels) {
    Codecs codecs;
    for (const int level : levels) codecs.push_back(std::make_unique<ZeltraCodec>(level));
    return codecs;
}

}  // namespace bench

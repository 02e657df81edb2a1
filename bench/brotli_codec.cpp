// brotli through its one-shot calls, with the default window and the
// generic mode.
#include <brotli/decode.h>
#include <brotli/encode.h>

#include <stdexcept>

#include "bench/peer_codecs.h"

namespace bench {
namespace {

// Adapts brotli's one-shot functions to the Codec interface, so that the benchmark can drive them
// like any other codec. The object holds only the quality, which goes into each compress call and
// is also printed as the level. No brotli state is kept here between calls, so each timed call
// includes the setup brotli does for itself.
class BrotliCodec final : public Codec {
public:
    explicit BrotliCodec(int quality) : quality_(quality) {}

    std::string name() const override { return "brotli"; }
    std::string level() const override { return std::to_string(quality_); }

    std::size_t max_compressed_size(std::size_t size) const override {
        return BrotliEncoderMaxCompressedSize(size);
    }

    std::size_t compress(const std::uint8_t* input, std::size_t size, std::uint8_t* output,
                         std::size_t capacity) override {
        // In and out: brotli reads the room in output from it and replaces it with the number of
        // bytes written.
        std::size_t length = capacity;
        if (!BrotliEncoderCompress(quality_, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, size,
                                   input, &length, output)) {
            throw std::runtime_error("BrotliEncoderCompress failed");
        }
        return length;
    }

    std::size_t decompress(std::size_t, const std::uint8_t* block, std::size_t block_size,
                           std::uint8_t* output, std::size_t size) override {
        std::size_t length = size;
        if (BrotliDecoderDecompress(block_size, block, &length, output) !=
            BROTLI_DECODER_RESULT_SUCCESS) {
            // A block brotli rejects is reported by value, not by an exception as in compress.
            return 0;
        }
        return length;
    }

private:
    int quality_;
};

}  // namespace

Codecs make_brotli_codecs() {
    Codecs codecs;
    codecs.push_back(std::make_unique<BrotliCodec>(11));
    return codecs;
}

}  // namespace bench

// zlib through its one-shot calls, compress2 and uncompress.
#include <zlib.h>

#include <stdexcept>

#include "bench/peer_codecs.h"

namespace bench {
namespace {

// Failures take two forms: compress throws, since 0 would pass for a stored file, and decompress
// returns 0, which cannot match the size of a nonempty input.
class ZlibCodec final : public Codec {
public:
    explicit ZlibCodec(int level) : level_(level) {}

    std::string name() const override { return "zlib"; }
    std::string level() const override { return std::to_string(level_); }

    // With this much room compress2 does not run out of space, however poorly the data compresses.
    std::size_t max_compressed_size(std::size_t size) const override {
        return compressBound(static_cast<uLong>(size));
    }

    std::size_t compress(const std::uint8_t* input, std::size_t size, std::uint8_t* output,
                         std::size_t capacity) override {
        // Goes in as the room in output and comes back as the number of bytes written.
        uLongf length = static_cast<uLongf>(capacity);
        if (compress2(output, &length, input, static_cast<uLong>(size), level_) != Z_OK) {
            throw std::runtime_error("compress2 failed");
        }
        return length;
    }

    std::size_t decompress(std::size_t, const std::uint8_t* block, std::size_t block_size,
                           std::uint8_t* output, std::size_t size) override {
        // The same exchange: size is the room in output, so a block that would expand beyond it
        // makes uncompress fail.
        uLongf length = static_cast<uLongf>(size);
        if (uncompress(output, &length, block, static_cast<uLong>(block_size)) != Z_OK) return 0;
        return length;
    }

private:
    int level_;
};

}  // namespace

Codecs make_zlib_codecs() {
    Codecs codecs;
    for (int level : {1, 6, 9}) codecs.push_back(std::make_unique<ZlibCodec>(level));
    return codecs;
}

}  // namespace bench

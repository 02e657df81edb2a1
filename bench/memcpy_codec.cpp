/*
 * Copies bytes unchanged in both directions, which puts plain copying speed beside the figures of
 * the real codecs.
 */
#include "bench/memcpy_codec.h"

#include <cstring>

namespace bench {
namespace {

class MemcpyCodec final : public Codec {
public:
    std::string name() const override { return "memcpy"; }
    std::string level() const override { return std::string(); }
    std::size_t max_compressed_size(std::size_t size) const override { return size; }

    std::size_t compress(const std::uint8_t* input, std::size_t size, std::uint8_t* output,
                         std::size_t) override {
        std::memcpy(output, input, size);
        // The result equals the input's size, so nonempty input is never counted as stored and its
        // decoding is timed too.
        return size;
    }

    std::size_t decompress(std::size_t, const std::uint8_t* block, std::size_t block_size,
                           std::uint8_t* output, std::size_t) override {
        std::memcpy(output, block, block_size);
        return block_size;
    }
};

}  // namespace

CodecPointer make_memcpy_codec() { return std::make_unique<MemcpyCodec>(); }

}  // namespace bench

// What the benchmark asks of every codec it measures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace bench {

class Codec {
public:
    virtual ~Codec() = default;

    virtual std::string name() const = 0;
    virtual std::string level() const = 0;

    // The output capacity compress needs for size bytes of input.
    virtual std::size_t max_compressed_size(std::size_t size) const = 0;

    // Compresses size bytes into output, which holds capacity bytes. Returns
    // the compressed length, or 0 when the codec leaves the data stored
    // because it cannot make it smaller. Throws on any other failure.
    virtual std::size_t compress(const std::uint8_t* input, std::size_t size, std::uint8_t* output,
                                 std::size_t capacity) = 0;

    // The decoders this codec offers; most have one, which needs no name.
    virtual std::vector<std::string> decoder_names() const { return {std::string()}; }

    // Decodes block_size bytes with the decoder at that index of
    // decoder_names() into output, which holds size bytes. Returns the number
    // of bytes written; anything but size counts as a failure.
    virtual std::size_t decompress(std::size_t decoder, const std::uint8_t* block,
                                   std::size_t block_size, std::uint8_t* output,
                                   std::size_t size) = 0;
};

using CodecPointer = std::unique_ptr<Codec>;
using Codecs = std::vector<CodecPointer>;

}  // namespace bench

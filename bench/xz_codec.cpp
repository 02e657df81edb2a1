// xz through liblzma's one-shot buffer calls: the .xz container with a
// CRC64, as the xz tool writes it.
#include <lzma.h>

#include <cstdint>
#include <limits>
#include <stdexcept>

#include "bench/peer_codecs.h"

namespace bench {
namespace {

// A failed compression throws, because a returned 0 would be taken for a stored file. A failed
// decoding returns 0, which then fails the size check in time_checked_decode.
class XzCodec final : public Codec {
public:
    explicit XzCodec(std::uint32_t preset) : preset_(preset) {}

    std::string name() const override { return "xz"; }
    std::string level() const override { return std::to_string(preset_); }

    std::size_t max_compressed_size(std::size_t size) const override {
        return lzma_stream_buffer_bound(size);
    }

    std::size_t compress(const std::uint8_t* input, std::size_t size, std::uint8_t* output,
                         std::size_t capacity) override {
        // The encoder writes at this position in output and moves it forward, so it must start at
        // 0 and ends as the compressed size.
        std::size_t length = 0;
        if (lzma_easy_buffer_encode(preset_, LZMA_CHECK_CRC64, nullptr, input, size, output,
                                    &length, capacity) != LZMA_OK) {
            throw std::runtime_error("lzma_easy_buffer_encode failed");
        }
        return length;
    }

    std::size_t decompress(std::size_t, const std::uint8_t* block, std::size_t block_size,
                           std::uint8_t* output, std::size_t size) override {
        // The largest value switches the memory limit off. It is passed by address because liblzma
        // stores the amount needed there when a limit is too low.
        std::uint64_t memory_limit = std::numeric_limits<std::uint64_t>::max();
        // Both are positions that the decoder advances from 0: read within block, written within
        // output.
        std::size_t read = 0;
        std::size_t written = 0;
        if (lzma_stream_buffer_decode(&memory_limit, 0, nullptr, block, &read, block_size, output,
                                      &written, size) != LZMA_OK) {
            return 0;
        }
        return written;
    }

private:
    std::uint32_t preset_;
};

}  // namespace

Codecs make_xz_codecs() {
    Codecs codecs;
    codecs.push_back(std::make_unique<XzCodec>(6));
    return codecs;
}

}  // namespace bench

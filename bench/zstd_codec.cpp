// zstd with one compression and one decompression context kept for all
// calls, as its interface intends.
#include <zstd.h>

#include <stdexcept>

#include "bench/peer_codecs.h"

namespace bench {
namespace {

// Reuses its two contexts, so the timed calls do not include creating them. Calls change the
// contexts, so one object must not serve two threads at once.
class ZstdCodec final : public Codec {
public:
    explicit ZstdCodec(int level)
        : level_(level),
          compression_(ZSTD_createCCtx(), ZSTD_freeCCtx),
          decompression_(ZSTD_createDCtx(), ZSTD_freeDCtx) {
        // The create functions return null on failure. When this throws, the members already built
        // are destroyed, so a context that was created is still freed.
        if (!compression_ || !decompression_) {
            throw std::runtime_error("zstd could not allocate its contexts");
        }
    }

    std::string name() const override { return "zstd"; }
    std::string level() const override { return std::to_string(level_); }

    std::size_t max_compressed_size(std::size_t size) const override {
        return ZSTD_compressBound(size);
    }

    std::size_t compress(const std::uint8_t* input, std::size_t size, std::uint8_t* output,
                         std::size_t capacity) override {
        const std::size_t length =
            ZSTD_compressCCtx(compression_.get(), output, capacity, input, size, level_);
        // The returned size_t holds either a length or an error code, so it must be tested before
        // it is used as a size. Failure throws because 0 would count as stored.
        if (ZSTD_isError(length)) {
            throw std::runtime_error(std::string("ZSTD_compressCCtx: ") + ZSTD_getErrorName(length));
        }
        return length;
    }

    std::size_t decompress(std::size_t, const std::uint8_t* block, std::size_t block_size,
                           std::uint8_t* output, std::size_t size) override {
        const std::size_t length =
            ZSTD_decompressDCtx(decompression_.get(), output, size, block, block_size);
        // An error code passed on would look like a huge size; 0 makes the size check in
        // time_checked_decode fail plainly.
        return ZSTD_isError(length) ? 0 : length;
    }

private:
    int level_;
    // The deleter is a function pointer, so the constructor has to pass it along with the context.
    std::unique_ptr<ZSTD_CCtx, decltype(&ZSTD_freeCCtx)> compression_;
    std::unique_ptr<ZSTD_DCtx, decltype(&ZSTD_freeDCtx)> decompression_;
};

}  // namespace

Codecs make_zstd_codecs() {
    Codecs codecs;
    for (int level : {3, 19}) codecs.push_back(std::make_unique<ZstdCodec>(level));
    return codecs;
}

}  // namespace bench

// libdeflate in the zlib container, with one compressor and one decompressor
// kept for all calls, as its interface intends.
#include <libdeflate.h>

#include <stdexcept>

#include "bench/peer_codecs.h"

namespace bench {
namespace {

// Runs libdeflate behind the Codec interface with state that lives as long as the object. The
// constructor allocates a compressor and a decompressor, and the other methods borrow them through
// get(). Since calls work in that shared state, one object must not compress, or decompress, on
// two threads at once.
class LibdeflateCodec final : public Codec {
public:
    explicit LibdeflateCodec(int level)
        : level_(level),
          compressor_(libdeflate_alloc_compressor(level), libdeflate_free_compressor),
          decompressor_(libdeflate_alloc_decompressor(), libdeflate_free_decompressor) {
        // Both members are already constructed here, so if just one allocation failed, throwing
        // still frees the other.
        if (!compressor_ || !decompressor_) {
            throw std::runtime_error("libdeflate could not allocate its state");
        }
    }

    std::string name() const override { return "libdeflate"; }
    std::string level() const override { return std::to_string(level_); }

    std::size_t max_compressed_size(std::size_t size) const override {
        return libdeflate_zlib_compress_bound(compressor_.get(), size);
    }

    std::size_t compress(const std::uint8_t* input, std::size_t size, std::uint8_t* output,
                         std::size_t capacity) override {
        const std::size_t length =
            libdeflate_zlib_compress(compressor_.get(), input, size, output, capacity);
        // libdeflate returns 0 when the result does not fit into capacity. Codec reads 0 as data
        // left stored, so it must not be passed on.
        if (length == 0) throw std::runtime_error("libdeflate_zlib_compress failed");
        return length;
    }

    std::size_t decompress(std::size_t, const std::uint8_t* block, std::size_t block_size,
                           std::uint8_t* output, std::size_t size) override {
        // With a place for the length, libdeflate also accepts a block that decodes to fewer than
        // size bytes; the caller sees the difference in the returned length.
        std::size_t length = 0;
        const libdeflate_result result = libdeflate_zlib_decompress(
            decompressor_.get(), block, block_size, output, size, &length);
        return result == LIBDEFLATE_SUCCESS ? length : 0;
    }

private:
    int level_;
    // The deleter is a plain function pointer, which is why the constructor has to pass the free
    // function along.
    std::unique_ptr<libdeflate_compressor, decltype(&libdeflate_free_compressor)> compressor_;
    std::unique_ptr<libdeflate_decompressor, decltype(&libdeflate_free_decompressor)> decompressor_;
};

}  // namespace

Codecs make_libdeflate_codecs() {
    Codecs codecs;
    for (int level : {6, 12}) codecs.push_back(std::make_unique<LibdeflateCodec>(level));
    return codecs;
}

}  // namespace bench

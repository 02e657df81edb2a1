// lz4's fast compressor and its high-compression one (lz4hc); both make the
// same format and share one decoder.
#include <lz4.h>
#include <lz4hc.h>

#include <stdexcept>

#include "bench/peer_codecs.h"

namespace bench {
namespace {

// Holds what the two lz4 codecs share: the output bound, the decoder and the check of a
// compressor's result; the derived classes add their name, level and compress call. lz4 counts in
// int, so sizes are cast on the way in. Inputs must therefore stay within kMaxInputSize, which
// read_file enforces: 0x7E000000 is 2113929216, below the int limit of 2147483647.
class Lz4FormatCodec : public Codec {
public:
    std::size_t max_compressed_size(std::size_t size) const override {
        return static_cast<std::size_t>(LZ4_compressBound(static_cast<int>(size)));
    }

    std::size_t decompress(std::size_t, const std::uint8_t* block, std::size_t block_size,
                           std::uint8_t* output, std::size_t size) override {
        const int length = LZ4_decompress_safe(reinterpret_cast<const char*>(block),
                                               reinterpret_cast<char*>(output),
                                               static_cast<int>(block_size), static_cast<int>(size));
        // lz4 reports a malformed block, or one that needs more than size bytes, as a negative
        // number, which has to be caught before the cast to an unsigned type.
        return length < 0 ? 0 : static_cast<std::size_t>(length);
    }

protected:
    static std::size_t checked_length(int length, const char* call) {
        // lz4 compressors return 0 on failure, for instance when capacity is too small. Passed on,
        // it would read as data left stored.
        if (length <= 0) throw std::runtime_error(std::string(call) + " failed");
        return static_cast<std::size_t>(length);
    }
};

class Lz4Codec final : public Lz4FormatCodec {
public:
    std::string name() const override { return "lz4"; }
    // A fixed label: LZ4_compress_default takes no level.
    std::string level() const override { return "1"; }

    std::size_t compress(const std::uint8_t* input, std::size_t size, std::uint8_t* output,
                         std::size_t capacity) override {
        return checked_length(LZ4_compress_default(reinterpret_cast<const char*>(input),
                                                   reinterpret_cast<char*>(output),
                                                   static_cast<int>(size), static_cast<int>(capacity)),
                              "LZ4_compress_default");
    }
};

// Keeps its state between calls, so that no call pays for allocating it.
class Lz4hcCodec final : public Lz4FormatCodec {
public:
    // Rounds the state's size in bytes up to whole 8-byte words: 100 bytes would give (100 + 7) /
    // 8 = 13 words, or 104 bytes.
    explicit Lz4hcCodec(int level)
        : level_(level), state_((static_cast<std::size_t>(LZ4_sizeofStateHC()) + 7) / 8) {}

    std::string name() const override { return "lz4hc"; }
    std::string level() const override { return std::to_string(level_); }

    std::size_t compress(const std::uint8_t* input, std::size_t size, std::uint8_t* output,
                         std::size_t capacity) override {
        // Works in state_ and overwrites it, so one object serves one call at a time.
        return checked_length(
            LZ4_compress_HC_extStateHC(state_.data(), reinterpret_cast<const char*>(input),
                                       reinterpret_cast<char*>(output), static_cast<int>(size),
                                       static_cast<int>(capacity), level_),
            "LZ4_compress_HC_extStateHC");
    }

private:
    int level_;
    std::vector<std::uint64_t> state_;  // 8-byte aligned, as lz4hc wants it
};

}  // namespace

Codecs make_lz4_codecs() {
    Codecs codecs;
    codecs.push_back(std::make_unique<Lz4Codec>());
    // 12 is the highest level lz4hc has.
    codecs.push_back(std::make_unique<Lz4hcCodec>(12));
    return codecs;
}

}  // namespace bench

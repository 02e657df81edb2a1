// Runs blocks through the three decoders in guarded memory, for the decoder
// tests: the block and the output buffer each end right at an inaccessible
// page, so a read past the block or a store past the output faults, with or
// without a sanitizer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zeltra::testing {

// size bytes that end where an inaccessible page begins.
class GuardedBuffer {
public:
    explicit GuardedBuffer(std::size_t size, std::uint8_t fill = 0);
    GuardedBuffer(const std::vector<std::uint8_t>& bytes, std::size_t size);
    ~GuardedBuffer();
    GuardedBuffer(const GuardedBuffer&) = delete;
    GuardedBuffer& operator=(const GuardedBuffer&) = delete;

    std::uint8_t* data() { return data_; }
    std::size_t size() const { return size_; }
    std::vector<std::uint8_t> bytes() const { return {data_, data_ + size_}; }

private:
    void* mapping_ = nullptr;
    std::size_t mapping_size_ = 0;
    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

enum class Decoder { kFast, kSmall, kBounded };
const char* decoder_name(Decoder decoder);
inline constexpr Decoder kAllDecoders[] = {Decoder::kFast, Decoder::kSmall, Decoder::kBounded};

struct Decoded {
    std::uint32_t result = 0;
    std::vector<std::uint8_t> output;  // the whole output buffer afterwards
};

// The fill of every output buffer before decoding.
inline constexpr std::uint8_t kOutputFill = 0xA5;

// Decodes block with one decoder into a guarded output buffer of
// output_size bytes filled with kOutputFill. The block lies in guarded
// memory of exactly block.size() bytes. The bounded decoder gets
// block.size() as block_size and output_size as capacity.
Decoded decode_with(Decoder decoder, const std::vector<std::uint8_t>& block,
                    std::size_t output_size);

// The bounded decoder with an explicit block_size (the guarded block holds
// exactly block_size bytes of block, which must have that many) and capacity
// (the guarded output buffer's size).
Decoded decode_bounded(const std::vector<std::uint8_t>& block, std::size_t block_size,
                       std::uint32_t capacity);

// The header's uncompressed_size field.
std::uint32_t header_size(const std::vector<std::uint8_t>& block);
std::uint32_t header_checksum(const std::vector<std::uint8_t>& block);

// n pseudo-random bytes, the same for the same seed.
std::vector<std::uint8_t> random_bytes(std::size_t n, std::uint32_t seed);

// Hex dump of bytes, for messages.
std::string hex(const std::vector<std::uint8_t>& bytes, std::size_t limit = 64);

}  // namespace zeltra::testing

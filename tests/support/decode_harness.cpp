/*
 * Runs a block through a chosen decoder between guarded buffers and returns its result with a copy
 * of the whole output buffer. Each buffer is a private mapping whose last page is inaccessible,
 * with the data pushed up against that page. The remaining helpers read header fields, print bytes
 * as hex and make repeatable input.
 */
#include "support/decode_harness.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <stdexcept>

#include "codec/format/block_format.h"
#include "codec/zeltra.h"

namespace zeltra::testing {

// With 4096-byte pages, size 5000 rounds to 8192, the mapping takes 12288 and data_ starts at
// 3192, so byte 5000 is the first of the guard page. With size 0, data_ is the guard page itself.
GuardedBuffer::GuardedBuffer(std::size_t size, std::uint8_t fill) : size_(size) {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t rounded = (size + page - 1) / page * page;
    mapping_size_ = rounded + page;
    mapping_ = mmap(nullptr, mapping_size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                    -1, 0);
    if (mapping_ == MAP_FAILED) throw std::runtime_error("mmap failed");
    auto* base = static_cast<std::uint8_t*>(mapping_);
    if (mprotect(base + rounded, page, PROT_NONE) != 0) throw std::runtime_error("mprotect failed");
    data_ = base + rounded - size;
    std::memset(data_, fill, size);
}

GuardedBuffer::GuardedBuffer(const std::vector<std::uint8_t>& bytes, std::size_t size)
    : GuardedBuffer(size) {
    // The delegated constructor has completed by now, so a throw here still runs the destructor
    // and unmaps the memory.
    if (bytes.size() < size) throw std::invalid_argument("fewer bytes than the buffer");
    if (size != 0) std::memcpy(data_, bytes.data(), size);
}

GuardedBuffer::~GuardedBuffer() { munmap(mapping_, mapping_size_); }

const char* decoder_name(Decoder decoder) {
    switch (decoder) {
        case Decoder::kFast: return "decompress_fast";
        case Decoder::kSmall: return "decompress_small";
        case Decoder::kBounded: return "decompress_bounded";
    }
    return "?";
}

Decoded decode_with(Decoder decoder, const std::vector<std::uint8_t>& block,
                    std::size_t output_size) {
    if (decoder == Decoder::kBounded)
        return decode_bounded(block, block.size(), static_cast<std::uint32_t>(output_size));
    GuardedBuffer in(block, block.size());
    GuardedBuffer out(output_size, kOutputFill);
    Decoded decoded;
    // These two decoders receive no sizes, just the pointers, so the guard pages are what stops an
    // overrun.
    decoded.result = decoder == Decoder::kFast ? decompress_fast(in.data(), out.data())
                                               : decompress_small(in.data(), out.data());
    decoded.output = out.bytes();
    return decoded;
}

// A block_size above block.size() throws in the GuardedBuffer constructor, before the decoder
// runs.
Decoded decode_bounded(const std::vector<std::uint8_t>& block, std::size_t block_size,
                       std::uint32_t capacity) {
    GuardedBuffer in(block, block_size);
    GuardedBuffer out(capacity, kOutputFill);
    Decoded decoded;
    decoded.result = decompress_bounded(in.data(), static_cast<std::uint32_t>(block_size),
                                        out.data(), capacity);
    decoded.output = out.bytes();
    return decoded;
}

std::uint32_t header_size(const std::vector<std::uint8_t>& block) {
    return format::load_le32(block.data() + format::kSizeOffset);
}

std::uint32_t header_checksum(const std::vector<std::uint8_t>& block) {
    return format::load_le32(block.data() + format::kChecksumOffset);
}

std::string hex(const std::vector<std::uint8_t>& bytes, std::size_t limit) {
    std::string text;
    // Two digits, a space and the terminating null.
    char digits[4];
    for (std::size_t i = 0; i < bytes.size() && i < limit; ++i) {
        std::snprintf(digits, sizeof digits, "%02X ", bytes[i]);
        text += digits;
    }
    if (bytes.size() > limit) text += "...";
    return text;
}

std::vector<std::uint8_t> random_bytes(std::size_t n, std::uint32_t seed) {
    // The standard fixes this generator's sequence, so a seed gives the same bytes with any
    // library; each takes the low 8 bits of one draw.
    std::mt19937 random(seed);
    std::vector<std::uint8_t> bytes(n);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    return bytes;
}

}  // namespace zeltra::testing

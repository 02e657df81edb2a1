/*
 * Writes a block's stream token by token and replays each token on a small model of the decoder,
 * so one chain of calls gives both the block and the bytes it should decode to. Token methods send
 * their fields through put, then update the modelled widths, last offset and output that later
 * tokens depend on. The stream grows behind space kept for the header, which is filled in when a
 * finish method copies the block out.
 */
#include "support/block_builder.h"

#include <cassert>
#include <stdexcept>

#include "codec/format/block_format.h"
#include "codec/format/checksum.h"

namespace zeltra::testing {

namespace {
constexpr std::size_t kInitialStorage = 4096;
}

BlockBuilder::BlockBuilder()
    : storage_(kBlockHeaderSize + kInitialStorage),
      writer_(storage_.data() + kBlockHeaderSize, storage_.data() + storage_.size()) {}

// The last row whose first is not above offset wins, so the rows must stay in ascending order:
// offset 100 gives 4, 638 gives 0 and 639 gives 1.
std::uint32_t BlockBuilder::band_bias(std::uint32_t offset) {
    // Lowest offset of each band and the band's bias, nearest band first.
    static const struct {
        std::uint32_t first;
        std::uint32_t bias;
    } bands[] = {{0, 4}, {128, 0}, {639, 1}, {14335, 2}, {65536, 3}};
    std::uint32_t bias = 0;
    for (const auto& band : bands)
        if (offset >= band.first) bias = band.bias;
    return bias;
}

void BlockBuilder::put(std::uint32_t value, std::uint32_t count) {
    if (count == 0) return;
    // The writer holds raw pointers into storage_, which resize may move. The position is
    // therefore kept as a distance from the start, and a new writer resumes from the mark once its
    // position points into the new storage.
    if (storage_.data() + storage_.size() - writer_.position() < 8) {
        format::BitWriter::Mark mark = writer_.mark();
        const std::size_t used = static_cast<std::size_t>(mark.position - storage_.data());
        storage_.resize(storage_.size() * 2);
        writer_ = format::BitWriter(storage_.data() + kBlockHeaderSize,
                                    storage_.data() + storage_.size());
        mark.position = storage_.data() + used;
        writer_.restore(mark);
    }
    writer_.write_bits(value, count);
    stream_bits_ += count;
}

// The leading 1 bit is implied; each lower bit goes out as a pair, the bit and then a flag that is
// 1 while more follow. So 5 (binary 101) is written as 01 10, and 2 as the single pair 00.
void BlockBuilder::put_gamma(std::uint32_t value) {
    if (value < 2) throw std::invalid_argument("gamma values start at 2");
    for (int bit = 30 - __builtin_clz(value); bit >= 0; --bit)
        put(((value >> bit) & 1) << 1 | (bit > 0 ? 1u : 0u), 2);
}

void BlockBuilder::model_copy(std::uint32_t offset, std::uint64_t length) {
    if (!known_) return;
    if (offset == 0 || offset > expected_.size()) {
        known_ = false;
        return;
    }
    // Byte by byte, because a copy may overlap its own output: offset 1 and length 3 after "a"
    // append "aaa".
    for (std::uint64_t i = 0; i < length; ++i)
        expected_.push_back(expected_[expected_.size() - offset]);
}

BlockBuilder& BlockBuilder::literal_width_change(std::uint32_t width, std::uint8_t base) {
    if (width != 7 && width != 8) throw std::invalid_argument("literal width is 7 or 8");
    put(0b001, 3);
    put(0, 4);
    // This bit separates the two tokens that share the prefix 001 0000: 0 here, 1 in
    // literal_block.
    put(0, 1);
    put(width == 8 ? 1 : 0, 1);
    if (width == 7) put(base, 8);
    literal_width_ = width;
    literal_base_ = width == 7 ? base : 0;
    return *this;
}

BlockBuilder& BlockBuilder::literal(std::uint32_t value) {
    put(1, 1);
    if (literal_width_ == 0) {
        known_ = false;
        return *this;
    }
    put(value, literal_width_);
    // Bits above the width are masked off, and the sum wraps to a byte: field 100 with base 200
    // gives 44.
    const std::uint32_t field = value & ((1u << literal_width_) - 1);
    expected_.push_back(static_cast<std::uint8_t>(field + literal_base_));
    return *this;
}

BlockBuilder& BlockBuilder::zero_byte() {
    put(0b001, 3);
    put(1, 4);
    expected_.push_back(0);
    return *this;
}

BlockBuilder& BlockBuilder::near_byte(std::uint32_t k) {
    if (k < 2 || k > 15) throw std::invalid_argument("NearByte codes are 2 to 15");
    put(0b001, 3);
    put(k, 4);
    // Codes 0 and 1 are taken by other tokens, so 2 to 15 reach distances 1 to 14.
    model_copy(k - 1, 1);
    return *this;
}

BlockBuilder& BlockBuilder::literal_block(const std::vector<std::uint8_t>& bytes) {
    const std::size_t run = format::kLiteralRunLength;
    if (bytes.empty() || bytes.size() % run != 0)
        throw std::invalid_argument("a LiteralBlock carries whole runs of 256 bytes");
    put(0b001, 3);
    put(0, 4);
    put(1, 1);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        put(bytes[i], 8);
        // One flag after each run tells whether another follows: 512 bytes carry a 1 after the
        // first run and a 0 after the second.
        if ((i + 1) % run == 0) put(i + 1 < bytes.size() ? 1 : 0, 1);
    }
    expected_.insert(expected_.end(), bytes.begin(), bytes.end());
    return *this;
}

BlockBuilder& BlockBuilder::short_match(std::uint32_t o, std::uint32_t m) {
    // Offset 0 under this prefix means an index width change or the end marker, so it cannot be a
    // short match.
    if (o == 0 || o > 127 || m > 3) throw std::invalid_argument("ShortMatch fields out of range");
    put(0, 3);
    put(o, 7);
    put(m, 2);
    last_offset_ = o;
    model_copy(o, m + 2);
    return *this;
}

BlockBuilder& BlockBuilder::match(std::uint32_t c, std::uint32_t low_bits, std::uint32_t width,
                                  std::uint32_t length_code) {
    if (c < 3) throw std::invalid_argument("a Match has a class value of 3 or more");
    put(0b01, 2);
    put_gamma(c);
    for (std::uint32_t left = width; left != 0;) {
        // A width above 32 is split, with zeros first and low_bits in the last 32 bits: width 40
        // writes 8 zero bits, then low_bits.
        const std::uint32_t step = left > 32 ? left - 32 : left;
        put(step == left ? low_bits : 0, step);
        left -= step;
    }
    put_gamma(length_code);
    // Must precede model_copy, which then appends nothing; last_offset_ is still updated.
    if (width != index_width_) known_ = false;
    const auto offset =
        static_cast<std::uint32_t>((std::uint64_t{c - 3} << (width & 63)) | low_bits);
    last_offset_ = offset;
    model_copy(offset, static_cast<std::uint32_t>(length_code + band_bias(offset)));
    return *this;
}

BlockBuilder& BlockBuilder::match_at(std::uint32_t offset, std::uint32_t length) {
    const std::uint32_t width = index_width_;
    if (width == 0 || width >= 32)
        throw std::logic_error("match_at needs an index width of 1 to 31");
    const std::uint32_t bias = band_bias(offset);
    // Gamma codes start at 2, so the length left after taking off the bias must be at least 2. At
    // width 8, offset 1000 and length 10 become class 6, low bits 232 and length code 9.
    if (length < bias + 2) throw std::invalid_argument("Match too short for its band");
    return match((offset >> width) + 3, offset & ((1u << width) - 1), width, length - bias);
}

BlockBuilder& BlockBuilder::repeat_match(std::uint32_t length) {
    put(0b01, 2);
    put_gamma(2);
    put_gamma(length);
    // No band bias is added here, and last_offset_ stays as it was.
    model_copy(last_offset_, length);
    return *this;
}

BlockBuilder& BlockBuilder::index_width_change(std::uint32_t m, std::uint32_t x) {
    if (m < 1 || m > 3) throw std::invalid_argument("IndexWidthChange codes are 1 to 3");
    put(0, 3);
    put(0, 7);
    put(m, 2);
    put(x, m + 3);
    // Keeps just the m + 3 bits written, so m = 1 allows widths up to 15 and m = 3 up to 63.
    index_width_ = x & ((1u << (m + 3)) - 1);
    return *this;
}

BlockBuilder& BlockBuilder::end_marker() {
    // The 3, 7 and 2 bit fields of a short match, all zero.
    put(0, 12);
    return *this;
}

BlockBuilder& BlockBuilder::bits(std::uint32_t value, std::uint32_t count) {
    put(value, count);
    return *this;
}

BlockBuilder& BlockBuilder::gamma(std::uint32_t value) {
    put_gamma(value);
    return *this;
}

std::vector<std::uint8_t> BlockBuilder::finish(bool with_checksum) {
    const auto size = static_cast<std::uint32_t>(expected_.size());
    const std::uint32_t checksum =
        with_checksum ? format::block_checksum(expected_.data(), size) : 0;
    return finish_with_header(size, checksum);
}

std::vector<std::uint8_t> BlockBuilder::finish_with_header(std::uint32_t uncompressed_size,
                                                           std::uint32_t checksum) {
    format::BitWriter writer = writer_;  // the builder itself stays open
    writer.finish();
    std::vector<std::uint8_t> block(storage_.data(), writer.position());
    format::write_header(block.data(), uncompressed_size, checksum);
    return block;
}

}  // namespace zeltra::testing

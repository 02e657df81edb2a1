// Builds blocks token by token with format::BitWriter, for tests (and any
// other code that wants to lay down a stream by hand).
//
// Each token call writes that token's fields as the block format lays them out, the
// raw field values taken as given (so tokens that compress_block never
// writes can be built too), and keeps its own model of the coder state and
// of the bytes the stream decodes to. The model is written from the grammar,
// independently of the decoders, so tests can use it as the expected output.
// A token whose bytes the model cannot know (a copy from before the start or
// from offset 0, a Literal before any LiteralWidthChange, a Match whose low
// bits do not have the modelled index width) makes expected_known() false.
#pragma once

#include <cstdint>
#include <vector>

#include "codec/format/bit_writer.h"

namespace zeltra::testing {

class BlockBuilder {
public:
    BlockBuilder();
    BlockBuilder(const BlockBuilder&) = delete;
    BlockBuilder& operator=(const BlockBuilder&) = delete;

    // LiteralWidthChange: width 7 with an 8-bit base, or width 8 (base 0,
    // not written).
    BlockBuilder& literal_width_change(std::uint32_t width, std::uint8_t base = 0);
    // Literal: value in literal_width bits; decodes to (value + base) mod 256.
    BlockBuilder& literal(std::uint32_t value);
    BlockBuilder& zero_byte();
    // NearByte with 4-bit code k, 2 to 15: one byte from k - 1 back.
    BlockBuilder& near_byte(std::uint32_t k);
    // LiteralBlock carrying bytes, whose size is a multiple of 256 (one run
    // per 256 bytes, at least one).
    BlockBuilder& literal_block(const std::vector<std::uint8_t>& bytes);
    // ShortMatch: offset o (7 bits), length code m (2 bits): m + 2 bytes.
    BlockBuilder& short_match(std::uint32_t o, std::uint32_t m);
    // Match: class value c >= 3 (gamma), low_bits in width bits (the index
    // width the decoder has), length code (gamma): offset
    // ((c - 3) << width) | low_bits, length length_code + the band's bias.
    BlockBuilder& match(std::uint32_t c, std::uint32_t low_bits, std::uint32_t width,
                        std::uint32_t length_code);
    // RepeatMatch of length L (gamma, >= 2) from last_offset back.
    BlockBuilder& repeat_match(std::uint32_t length);
    // IndexWidthChange: code m, 1 to 3, then x in m + 3 bits.
    BlockBuilder& index_width_change(std::uint32_t m, std::uint32_t x);
    BlockBuilder& end_marker();

    // Convenience: a Match from offset back, length bytes, at the modelled
    // index width (length must be at least the band's bias + 2).
    BlockBuilder& match_at(std::uint32_t offset, std::uint32_t length);

    // Raw stream bits: the low count bits of value (count 0 to 32), or a
    // gamma code. The model does not follow them.
    BlockBuilder& bits(std::uint32_t value, std::uint32_t count);
    BlockBuilder& gamma(std::uint32_t value);

    // The modelled decoded bytes so far, and whether they are known.
    const std::vector<std::uint8_t>& expected() const { return expected_; }
    bool expected_known() const { return known_; }
    // Bits written into the stream so far.
    std::uint64_t stream_bits() const { return stream_bits_; }
    // Modelled coder state.
    std::uint32_t index_width() const { return index_width_; }
    std::uint32_t last_offset() const { return last_offset_; }

    // Pads the last word and returns the block: the header with
    // uncompressed_size = expected().size() and the block_checksum of
    // expected() (or 0 when with_checksum is false), then the stream words.
    std::vector<std::uint8_t> finish(bool with_checksum = true);
    // The same with the header's two fields as given.
    std::vector<std::uint8_t> finish_with_header(std::uint32_t uncompressed_size,
                                                 std::uint32_t checksum);

    // The band bias of the offset, as the model applies it.
    static std::uint32_t band_bias(std::uint32_t offset);

private:
    void put(std::uint32_t value, std::uint32_t count);
    void put_gamma(std::uint32_t value);
    void model_copy(std::uint32_t offset, std::uint64_t length);

    std::vector<std::uint8_t> storage_;
    format::BitWriter writer_;
    std::uint64_t stream_bits_ = 0;

    std::vector<std::uint8_t> expected_;
    bool known_ = true;
    std::uint32_t literal_width_ = 0;  // 0: no LiteralWidthChange yet
    std::uint32_t literal_base_ = 0;
    std::uint32_t index_width_ = 8;
    std::uint32_t last_offset_ = 1;
};

}  // namespace zeltra::testing

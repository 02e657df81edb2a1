// The coder both compressors share (lazy/ and optimal/): writes their tokens
// and keeps the coder state in step with what a decoder reading them will
// hold. It relies on the bit writer and the block format (codec/format/)
// alone; host_memory.h, beside it, is the other shared part.
#pragma once

#include <cstdint>

#include "codec/format/bit_writer.h"

namespace zeltra::encode {

struct CoderState {
    std::uint32_t literal_width;
    std::uint8_t literal_base;
    std::uint32_t index_width;
    std::uint32_t last_offset;
};

// A LiteralWidthChange to width (7 or 8) and base (0 with width 8).
void write_literal_width_change(format::BitWriter& writer, std::uint32_t width,
                                std::uint8_t base);

// An IndexWidthChange to width (1 to 31): the 4-bit form below 16, else the
// 5-bit one.
void write_index_width_change(format::BitWriter& writer, std::uint32_t width);

// The byte at p as a ZeroByte, as a NearByte copying the nearest equal byte
// among the last min(reach, 14), or else as a Literal. A byte that does not
// fit the literal pair first switches the pair to width 8 and base 0.
void code_single_byte(format::BitWriter& writer, CoderState& state, const std::uint8_t* input,
                      std::uint32_t p, std::uint32_t reach);

// A back-reference of length >= 2 that its token can express: a RepeatMatch
// at the last offset, a ShortMatch for offsets to 127 and lengths to 5, else
// a Match.
void code_match(format::BitWriter& writer, CoderState& state, std::uint32_t offset,
                std::uint32_t length);

// The escape that opens a LiteralBlock.
void write_literal_block_escape(format::BitWriter& writer);

// One run of the LiteralBlock: kLiteralRunLength raw bytes.
void write_literal_run(format::BitWriter& writer, const std::uint8_t* bytes);

void write_end_marker(format::BitWriter& writer);

}  // namespace zeltra::encode

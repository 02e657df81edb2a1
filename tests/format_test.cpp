/*
 * Checks the block format's building blocks against fixed values: the checksum, the bit writer
 * with its gamma code, the offset bias, and the header with the size queries. Each test fills its
 * own buffers and shares no state with the others. The writer's output is read back through
 * load_le32 and turned into a string of 0 and 1, so an expected code can be compared bit by bit.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "codec/format/bit_writer.h"
#include "codec/format/block_format.h"
#include "codec/format/checksum.h"
#include "codec/zeltra.h"

namespace zeltra::format {
namespace {

std::uint32_t checksum_of(const std::string& text) {
    return block_checksum(reinterpret_cast<const std::uint8_t*>(text.data()),
                          static_cast<std::uint32_t>(text.size()));
}

TEST(BlockChecksum, MatchesKnownValues) {
    // Fewer than four bytes hold no whole word, so the sum stays 0. For "abcd" the word is
    // 0x64636261; rotated left by one and increased by 1 it is 0xC8C6C4C3, and the exclusive or of
    // the two gives 0xACA5A6A2.
    EXPECT_EQ(checksum_of(""), 0u);
    EXPECT_EQ(checksum_of("abc"), 0u);
    EXPECT_EQ(checksum_of("abcd"), 0xACA5A6A2u);
    EXPECT_EQ(checksum_of("abcde"), 0xD8C2CCC1u);
    EXPECT_EQ(checksum_of("abcdefgh"), 0xC5C3C1CCu);
}

TEST(BlockChecksum, NineBytesTakeTheWordEndingAtTheLastByte) {
    // Words at offsets 0, 4 and 5: the last one overlaps the second.
    const std::string text = "abcdefghi";
    std::uint32_t expected = 0;
    for (std::uint32_t offset : {0u, 4u, 5u}) {
        const std::uint32_t word = load_le32(reinterpret_cast<const std::uint8_t*>(text.data()) + offset);
        expected += word;
        // The word enters twice: added as it is, then rotated left by one, plus 1, by exclusive
        // or. The order of the offsets matters, since the two operations do not commute.
        expected ^= ((word << 1) | (word >> 31)) + 1;
    }
    EXPECT_EQ(checksum_of(text), expected);
}

// Renders the bits a writer produced, as '0'/'1', up to the first count bits.
std::string bits_of(const std::vector<std::uint8_t>& words, std::size_t count) {
    std::string bits;
    for (std::size_t i = 0; i < count; ++i) {
        // Bit i sits in word i / 32, counted from the top bit down. Words are stored
        // little-endian, so the first bit written is the high bit of byte 3.
        const std::uint32_t word = load_le32(words.data() + (i / 32) * 4);
        bits += ((word >> (31 - i % 32)) & 1) ? '1' : '0';
    }
    return bits;
}

// The bits below the value's top bit go out from high to low, each followed by 1 if another
// follows and 0 if it is the last. So 5, binary 101, becomes 01 10, and a value with n bits takes
// 2(n - 1).
TEST(BitWriter, WritesTheGammaCode) {
    const struct {
        std::uint32_t value;
        const char* bits;
    } cases[] = {{2, "00"},   {3, "10"},     {4, "0100"},       {5, "0110"},
                 {7, "1110"}, {8, "010100"}, {18, "01011100"},
                 // The longest code written as one field, and the shortest
                 // written bit by bit.
                 {0xFFFF, "111111111111111111111111111110"},
                 {0x10000, "01010101010101010101010101010100"},
                 {0x1ABCD, "11011101110111111111010111110110"}};
    for (const auto& c : cases) {
        std::vector<std::uint8_t> out(8, 0xEE);
        BitWriter writer(out.data(), out.data() + out.size());
        writer.write_gamma(c.value);
        writer.finish();
        const std::size_t length = std::strlen(c.bits);
        EXPECT_EQ(bits_of(out, length), c.bits) << "value " << c.value;
        EXPECT_EQ(gamma_code_bits(c.value), length) << "value " << c.value;
        // finish pads to a whole 32-bit word, so even the 2-bit code moves the position by 4.
        EXPECT_EQ(writer.position(), out.data() + 4);
    }
}

TEST(BitWriter, FillsWordsFromTheTopAndPadsOnlyAPartialWord) {
    std::vector<std::uint8_t> out(12, 0xEE);
    BitWriter writer(out.data(), out.data() + out.size());
    writer.write_bits(0x5, 3);
    writer.write_bits(0x1FFFFFFF, 29);  // fills the first word exactly
    EXPECT_EQ(writer.position(), out.data() + 4);
    // The bits 101 followed by 29 ones read 1011 1111 and so on, which is 0xBFFFFFFF.
    EXPECT_EQ(load_le32(out.data()), 0xBFFFFFFFu);
    writer.finish();  // nothing pending: no padding word
    EXPECT_EQ(writer.position(), out.data() + 4);
    writer.write_bits(0xFFFFFFFF, 32);
    writer.write_bit(1);
    writer.finish();
    EXPECT_EQ(load_le32(out.data() + 4), 0xFFFFFFFFu);
    EXPECT_EQ(load_le32(out.data() + 8), 0x80000000u);
    EXPECT_FALSE(writer.overflowed());
}

TEST(BitWriter, DropsWordsBeyondItsLimitAndRewindsToAMark) {
    std::vector<std::uint8_t> out(8, 0xEE);
    // The limit leaves two bytes after the first word. The second word needs four, so it is
    // dropped whole and byte 4 keeps its filler.
    BitWriter writer(out.data(), out.data() + 6);
    writer.write_bits(0x12345678, 32);
    const BitWriter::Mark mark = writer.mark();
    writer.write_bits(0xABCDEF01, 32);
    EXPECT_TRUE(writer.overflowed());
    EXPECT_EQ(out[4], 0xEE);
    writer.restore(mark);
    EXPECT_EQ(writer.position(), out.data() + 4);
}

TEST(OffsetBands, BiasChangesAtTheBandEdges) {
    const std::uint32_t offsets[] = {1, 127, 128, 638, 639, 14334, 14335, 65535, 65536, 0xFFFFFFFF};
    const std::uint32_t biases[] = {4, 4, 0, 0, 1, 1, 2, 2, 3, 3};
    for (std::size_t i = 0; i < std::size(offsets); ++i)
        EXPECT_EQ(offset_bias(offsets[i]), biases[i]) << "offset " << offsets[i];
}

TEST(Queries, ReadTheHeaderAndReportTheLibrary) {
    std::uint8_t block[10];
    write_header(block, 0x01020304, 0xA1B2C3D4);
    EXPECT_EQ(std::memcmp(block, "KW\x04\x03\x02\x01\xD4\xC3\xB2\xA1", 10), 0);
    EXPECT_EQ(get_uncompressed_size(block), 0x01020304u);
    const BlockHeader header = read_header(block);
    EXPECT_EQ(header.checksum, 0xA1B2C3D4u);

    write_header(block, 0, 0);
    EXPECT_EQ(get_uncompressed_size(block), 0u);
    block[1] = 'w';
    EXPECT_EQ(get_uncompressed_size(block), 0u);
    EXPECT_EQ(get_uncompressed_size(nullptr), 0u);

    EXPECT_EQ(get_needed_buffer_size(0), 4u);
    EXPECT_EQ(get_needed_buffer_size(100), 104u);
    // The size plus 4 is taken modulo 2^32, so the largest size wraps to 3.
    EXPECT_EQ(get_needed_buffer_size(0xFFFFFFFF), 3u);

    LibraryInfo info{};
    EXPECT_EQ(get_library_info(&info), &info);
    EXPECT_EQ(info.revision_major, 5u);
    EXPECT_EQ(info.revision_minor, 27u);
    EXPECT_EQ(info.fast_decoder_size, 814u);
    EXPECT_EQ(info.small_decoder_size, 468u);
}

}  // namespace
}  // namespace zeltra::format

// The decoders' parts on their own: format::BitReader (fields, gamma, the
// lazy loading of words, the checked flavour's overrun) and the
// back-reference copy against a byte-at-a-time copy.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "codec/decode/copy_match.h"
#include "codec/format/bit_reader.h"
#include "codec/format/bit_writer.h"
#include "support/decode_harness.h"

namespace zeltra::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;
using format::BitReader;
using format::CheckedWords;
using format::UncheckedWords;

// The fields add up to 66 bits, so the reader has to load three words, which is the 12 bytes
// checked at the end. The 2-bit field starts at bit 31 and takes one bit from each of two words;
// the 32-bit field starts at bit 33 and takes 31 bits from the second word and one from the third.
TEST(BitReader, ReadsFieldsMostSignificantBitFirstAcrossWords) {
    Bytes words(16);
    format::BitWriter writer(words.data(), words.data() + words.size());
    writer.write_bits(0x5, 3);
    writer.write_bits(0x1234567, 28);
    writer.write_bits(0x2, 2);  // crosses into the second word
    writer.write_bits(0xFFFFFFFF, 32);
    writer.write_bits(0, 1);
    writer.finish();
    BitReader<UncheckedWords> in{UncheckedWords(words.data())};
    EXPECT_EQ(in.read(3), 0x5u);
    EXPECT_EQ(in.read(28), 0x1234567u);
    EXPECT_EQ(in.read(2), 0x2u);
    EXPECT_EQ(in.read(32), 0xFFFFFFFFu);
    EXPECT_EQ(in.read(1), 0u);
    EXPECT_EQ(in.position(), words.data() + 12);
}

TEST(BitReader, LoadsAWordOnlyWhenOneOfItsBitsIsAsked) {
    // Words are little-endian in memory, so these bytes are 0x80000000 and 0x00000001: a single 1
    // bit at the very start and another at the very end of the 64 bits.
    const Bytes words = {0x00, 0x00, 0x00, 0x80, 0x01, 0x00, 0x00, 0x00};
    BitReader<UncheckedWords> in{UncheckedWords(words.data())};
    EXPECT_EQ(in.position(), words.data());
    EXPECT_EQ(in.read(1), 1u);
    EXPECT_EQ(in.position(), words.data() + 4);
    EXPECT_EQ(in.read(31), 0u);
    EXPECT_EQ(in.position(), words.data() + 4);  // the first word is used up, no more
    // ensure loads the second word but consumes none of it: the 32-bit read that follows still
    // gets the whole word.
    in.ensure(1);
    EXPECT_EQ(in.position(), words.data() + 8);
    EXPECT_EQ(in.read(32), 1u);
}

TEST(BitReader, ReadsTheGammaTable) {
    // A code is a run of bit pairs, each a data bit and then a flag that is 1 while more pairs
    // follow; the value is a leading 1 followed by the data bits. For 18 the pairs are 01 01 11
    // 00, so the data is 0010 and the value binary 10010.
    const struct {
        std::uint32_t value;
        const char* bits;
    } table[] = {{2, "00"},   {3, "10"},     {4, "0100"},       {5, "0110"},
                 {7, "1110"}, {8, "010100"}, {18, "01011100"}};
    for (const auto& entry : table) {
        // At every bit phase, followed by a 1 bit.
        for (std::uint32_t phase = 0; phase < 40; ++phase) {
            Bytes words(16);
            format::BitWriter writer(words.data(), words.data() + words.size());
            for (std::uint32_t i = 0; i < phase; ++i) writer.write_bit(i & 1);
            for (const char* p = entry.bits; *p; ++p) writer.write_bit(*p == '1');
            // Reading this 1 back after the code shows that read_gamma consumed exactly the code's
            // bits, neither stopping early nor running on.
            writer.write_bit(1);
            writer.finish();
            BitReader<UncheckedWords> in{UncheckedWords(words.data())};
            for (std::uint32_t i = 0; i < phase; ++i) ASSERT_EQ(in.read(1), i & 1);
            bool too_wide = false;
            EXPECT_EQ(in.read_gamma(too_wide), entry.value) << "phase " << phase;
            EXPECT_FALSE(too_wide);
            EXPECT_EQ(in.read(1), 1u);
        }
    }
}

TEST(BitReader, ReadsEveryGammaWidthAndFlagsMoreThan31DataBits) {
    std::mt19937 random(3);
    for (std::uint32_t data_bits = 1; data_bits <= 40; ++data_bits) {
        // Ten phases from 0 to 63 start the code at different places in the first two words. The
        // longest case is 63 + 80 + 6 = 149 bits, well within the 32 bytes.
        for (std::uint32_t phase = 0; phase < 64; phase += 7) {
            const std::uint64_t data = (std::uint64_t{random()} << 32 | random()) &
                                       ((std::uint64_t{1} << data_bits) - 1);
            Bytes words(32);
            format::BitWriter writer(words.data(), words.data() + words.size());
            for (std::uint32_t i = 0; i < phase; ++i) writer.write_bit(1);
            // Counting down with the test before the decrement writes the highest data bit first
            // and gives the last pair, at bit 0, its stop flag of 0.
            for (std::uint32_t bit = data_bits; bit-- > 0;)
                writer.write_bits(
                    static_cast<std::uint32_t>((data >> bit) & 1) << 1 | (bit > 0), 2);
            writer.write_bits(0x2B, 6);
            writer.finish();
            BitReader<UncheckedWords> in{UncheckedWords(words.data())};
            for (std::uint32_t i = 0; i < phase; ++i) in.read(1);
            bool too_wide = false;
            const std::uint32_t value = in.read_gamma(too_wide);
            // With 31 data bits the leading 1 lands on bit 31 and still fits. From 32 on it is cut
            // off and only the low 32 data bits remain, so the value alone cannot reveal the
            // overflow and too_wide must.
            const auto expected =
                static_cast<std::uint32_t>((std::uint64_t{1} << data_bits | data) & 0xFFFFFFFFu);
            EXPECT_EQ(value, expected) << data_bits << " data bits, phase " << phase;
            EXPECT_EQ(too_wide, data_bits > 31) << data_bits;
            // Even a code flagged as too wide has to be consumed to its last pair, or this marker
            // would not line up.
            EXPECT_EQ(in.read(6), 0x2Bu);
        }
    }
}

// read_below appends width stream bits under high. For width 4 the field is 14, so 9 becomes 9 *
// 16 + 14 = 158; for width 0 the result is 9 and no bit is consumed. From width 32 on, high is
// shifted out of the result altogether, yet all width bits must still be consumed for the marker
// to follow.
TEST(BitReader, ReadBelowKeepsTheLow32BitsForAnyWidth) {
    for (std::uint32_t width = 0; width <= 63; ++width) {
        Bytes words(16);
        format::BitWriter writer(words.data(), words.data() + words.size());
        // width bits: all 1 but the lowest, then a marker.
        std::uint64_t field = width == 0 ? 0 : ((std::uint64_t{1} << width) - 2);
        for (std::uint32_t bit = width; bit-- > 0;) writer.write_bit((field >> bit) & 1);
        writer.write_bits(0x5, 3);
        writer.finish();
        BitReader<UncheckedWords> in{UncheckedWords(words.data())};
        const std::uint32_t high = 0x9;
        const std::uint64_t full = width >= 64 ? field : (std::uint64_t{high} << width | field);
        EXPECT_EQ(in.read_below(high, width), static_cast<std::uint32_t>(full)) << width;
        EXPECT_EQ(in.read(3), 0x5u) << width;
    }
}

TEST(BitReader, CheckedWordsStopAtTheEndAndRecordTheOverrun) {
    // 6 bytes: one whole word and two bytes that are not one.
    GuardedBuffer bytes(6, 0xFF);
    BitReader<CheckedWords> in{CheckedWords(bytes.data(), bytes.data() + 6)};
    // Using up the last whole word is not an overrun; only asking for a bit beyond it is.
    EXPECT_EQ(in.read(32), 0xFFFFFFFFu);
    EXPECT_FALSE(in.overrun());
    // The two leftover bytes are 0xFF, so a zero result shows they were not used as a partial
    // word. The position stays after the one word loaded.
    EXPECT_EQ(in.read(8), 0u);  // zero bits past the end
    EXPECT_TRUE(in.overrun());
    EXPECT_EQ(in.position(), bytes.data() + 4);
}

// ---------------------------------------------------------------------------

void naive_copy(std::uint8_t* d, std::uint32_t offset, std::uint32_t length) {
    // Going forward one byte at a time lets an overlapping copy read its own output: offset 2
    // after "ab" with length 5 gives "ababa". The cast makes the index signed; in 32-bit unsigned
    // arithmetic i - offset would wrap to a huge index while i is below offset.
    for (std::uint32_t i = 0; i < length; ++i) d[i] = d[i - static_cast<std::ptrdiff_t>(offset)];
}

TEST(CopyMatch, GivesTheByteAtATimeResultAndStoresNothingBeyond) {
    // The copy ends at the very end of a guarded buffer, so a store past its
    // last byte faults; a store before its first shows as a difference.
    std::mt19937 random(1);
    // At least the largest offset tested, 70, so that every source byte lies inside the buffer.
    const std::uint32_t history = 100;
    for (std::uint32_t offset = 0; offset <= 70; ++offset) {
        for (std::uint32_t length = 0; length <= 90; ++length) {
            Bytes prefix(history);
            for (auto& b : prefix) b = static_cast<std::uint8_t>(random());
            // Both buffers get the same 0xEE fill because offset 0 copies each byte onto itself,
            // which leaves the fill as the expected result.
            Bytes expected(history + length, 0xEE);
            std::memcpy(expected.data(), prefix.data(), history);
            naive_copy(expected.data() + history, offset, length);

            GuardedBuffer buffer(history + length, 0xEE);
            std::memcpy(buffer.data(), prefix.data(), history);
            decode::copy_match(buffer.data() + history, offset, length);
            ASSERT_EQ(buffer.bytes(), expected) << "offset " << offset << " length " << length;
        }
    }
}

TEST(CopyMatch, WideCopiesChangeOnlyTheirOwnBytes) {
    // copy_wide stores whole 16-byte chunks: the buffer ends right after the
    // last chunk (a store past it faults), and the bytes between the copy's
    // end and the chunk's must keep their values.
    std::mt19937 random(2);
    const std::uint32_t history = 200;
    for (std::uint32_t offset : {32u, 33u, 47u, 64u, 100u, 200u}) {
        for (std::uint32_t length = 1; length <= 70; ++length) {
            // The buffer's size comes from wide_copy_size, so a copy_wide that stores more than
            // that function reports hits the guard.
            const std::size_t stored = decode::wide_copy_size(length);
            Bytes before(history + stored);
            for (auto& b : before) b = static_cast<std::uint8_t>(random());
            // Starting from the same random bytes, with only length of them replaced, makes the
            // comparison cover the tail behind the copy as well as the history before it.
            Bytes expected = before;
            naive_copy(expected.data() + history, offset, length);

            GuardedBuffer buffer(before, before.size());
            decode::copy_wide(buffer.data() + history, offset, length);
            ASSERT_EQ(buffer.bytes(), expected) << "offset " << offset << " length " << length;
        }
    }
}

TEST(CopyMatch, LongCopies) {
    // The short offsets overlap their own output, while 5000 exceeds every length and reaches back
    // to the buffer's first byte. The lengths step across 4096 by one on each side.
    for (std::uint32_t offset : {1u, 2u, 3u, 5u, 7u, 8u, 9u, 15u, 16u, 17u, 31u, 1000u, 5000u}) {
        for (std::uint32_t length : {1000u, 4095u, 4096u, 4097u}) {
            const std::uint32_t history = 5000;
            Bytes expected(history + length);
            // i * 7 alone repeats every 256 bytes; adding i / 256 shifts each such run by one, so
            // byte 0 is 0 and byte 256 is 1, and a copy from 256 bytes off would be noticed.
            for (std::uint32_t i = 0; i < history; ++i)
                expected[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
            GuardedBuffer buffer(history + length);
            std::memcpy(buffer.data(), expected.data(), history);
            naive_copy(expected.data() + history, offset, length);
            decode::copy_match(buffer.data() + history, offset, length);
            ASSERT_EQ(buffer.bytes(), expected) << "offset " << offset << " length " << length;
        }
    }
}

}  // namespace
}  // namespace zeltra::testing

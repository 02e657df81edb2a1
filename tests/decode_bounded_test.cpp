// decompress_bounded: the blocks it must refuse (result 0, and never a read
// or write outside its two buffers, which end at inaccessible pages here),
// and that whenever it accepts a block it agrees with decompress_fast and
// decompress_small.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "codec/format/block_format.h"
#include "codec/format/checksum.h"
#include "codec/zeltra.h"
#include "support/block_builder.h"
#include "support/decode_harness.h"

namespace zeltra::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::uint32_t bounded(const Bytes& block, std::uint32_t capacity) {
    return decode_bounded(block, block.size(), capacity).result;
}

// The bounded decoder refuses block with a capacity of the header's size.
void expect_refused(const Bytes& block) { EXPECT_EQ(bounded(block, header_size(block)), 0u); }

// As the fuzzer does: when the bounded decoder accepts a block, the
// unbounded decoders, with buffers of the bytes it may touch, agree. Those
// are the bytes it decoded (all of uncompressed_size with a checksum), and
// for decompress_fast up to 15 more within uncompressed_size, which its
// wide copies may store past the bytes decoded.
void expect_agreement_if_accepted(const Bytes& block, std::uint32_t capacity) {
    const Decoded b = decode_bounded(block, block.size(), capacity);
    if (b.result == 0) return;
    const std::uint32_t span = header_checksum(block) != 0 ? header_size(block) : b.result;
    ASSERT_LE(span, capacity);
    const Bytes expected(b.output.begin(), b.output.begin() + span);
    for (Decoder decoder : {Decoder::kFast, Decoder::kSmall}) {
        const std::uint32_t slack =
            decoder == Decoder::kFast ? std::min<std::uint32_t>(header_size(block) - span, 15) : 0;
        const Decoded d = decode_with(decoder, block, span + slack);
        EXPECT_EQ(d.result, b.result) << decoder_name(decoder) << " on " << hex(block);
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), d.output.begin()))
            << decoder_name(decoder) << " on " << hex(block);
    }
}

// A block made of ordinary tokens, with a checksum, 700-odd bytes long.
BlockBuilder& ordinary_tokens(BlockBuilder& b) {
    b.literal_width_change(7, 0x20);
    for (std::uint32_t i = 0; i < 30; ++i) b.literal(i * 3 % 128);
    b.short_match(7, 3).repeat_match(12).near_byte(4).zero_byte().match_at(25, 9);
    b.literal_width_change(8).literal_block(random_bytes(256, 1)).literal(0xEE);
    b.index_width_change(1, 9).match_at(290, 40).repeat_match(2).short_match(1, 0);
    return b.end_marker();
}

TEST(DecodeBounded, AcceptsWhatTheOtherDecodersDecode) {
    BlockBuilder b;
    ordinary_tokens(b);
    const Bytes block = b.finish();
    const auto size = static_cast<std::uint32_t>(b.expected().size());
    const Decoded exact = decode_bounded(block, block.size(), size);
    EXPECT_EQ(exact.result, size);
    EXPECT_EQ(exact.output, b.expected());
    // More capacity, and bytes behind the stream, change nothing.
    Bytes padded = block;
    padded.insert(padded.end(), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    const Decoded roomy = decode_bounded(padded, padded.size(), size + 100);
    EXPECT_EQ(roomy.result, size);
    EXPECT_TRUE(std::equal(b.expected().begin(), b.expected().end(), roomy.output.begin()));
    EXPECT_EQ(roomy.output[size], kOutputFill);
    expect_agreement_if_accepted(block, size);
}

TEST(DecodeBounded, BlockSizeBelowTenOrWrongMagicGivesZeroAndWritesNothing) {
    BlockBuilder b;
    b.end_marker();
    const Bytes empty = b.finish_with_header(0, 0);
    for (std::size_t size = 0; size < kBlockHeaderSize; ++size) {
        const Decoded d = decode_bounded(empty, size, 0);
        EXPECT_EQ(d.result, 0u) << "block_size " << size;
    }
    BlockBuilder c;
    c.literal_width_change(8).literal(1).end_marker();
    Bytes block = c.finish_with_header(1, 0);
    EXPECT_EQ(bounded(block, 1), 1u);
    block[1] = 'w';
    const Decoded d = decode_bounded(block, block.size(), 1);
    EXPECT_EQ(d.result, 0u);
    EXPECT_EQ(d.output, Bytes{kOutputFill});
    EXPECT_EQ(decompress_bounded(nullptr, 100, nullptr, 0), 0u);
}

TEST(DecodeBounded, NullOutputOnlyForAnEmptyStream) {
    BlockBuilder b;
    b.literal_width_change(8).literal(1).end_marker();
    const Bytes block = b.finish_with_header(1, 0);
    GuardedBuffer in(block, block.size());
    EXPECT_EQ(decompress_bounded(in.data(), static_cast<std::uint32_t>(block.size()), nullptr, 64),
              0u);
}

TEST(DecodeBounded, LiteralBeforeTheFirstWidthChange) {
    BlockBuilder b;
    b.bits(1, 1).bits(0, 8).literal_width_change(8).literal(1).end_marker();
    expect_refused(b.finish_with_header(2, 0));
    // The same bytes after a LiteralWidthChange are accepted.
    BlockBuilder c;
    c.literal_width_change(8).bits(1, 1).bits(0, 8).literal(1).end_marker();
    EXPECT_EQ(bounded(c.finish_with_header(2, 0), 2), 2u);
}

TEST(DecodeBounded, IndexWidthOfZeroOrOf32AndMore) {
    const struct {
        std::uint32_t m, x;
        bool accepted;
    } cases[] = {{1, 0, false}, {1, 1, true},   {1, 15, true},  {2, 31, true},
                 {3, 31, true}, {3, 32, false}, {3, 40, false}, {3, 63, false}};
    for (const auto& c : cases) {
        // The width alone is refused, even with no Match after it.
        BlockBuilder b;
        b.literal_width_change(8).literal(1).index_width_change(c.m, c.x).literal(2).end_marker();
        EXPECT_EQ(bounded(b.finish(false), 2), c.accepted ? 2u : 0u) << "width " << c.x;
    }
}

// A RepeatMatch whose length has `data_bits` data bits, all 0 but the last
// two: 2^data_bits + 3, which is 3 modulo 2^32 from 32 data bits on.
Bytes repeat_with_wide_length(std::uint32_t data_bits) {
    BlockBuilder b;
    b.literal_width_change(8).literal(7).bits(0b01, 2).gamma(2);
    for (std::uint32_t bit = data_bits; bit-- > 0;) b.bits((bit < 2 ? 1u : 0u) << 1 | (bit > 0), 2);
    b.end_marker();
    return b.finish_with_header(64, 0);
}

TEST(DecodeBounded, GammaWiderThan31DataBits) {
    EXPECT_EQ(bounded(repeat_with_wide_length(2), 64), 8u);
    for (std::uint32_t bits : {32u, 33u, 40u, 64u, 100u})
        EXPECT_EQ(bounded(repeat_with_wide_length(bits), 64), 0u) << bits << " data bits";

    // In the class value and in a Match's length code too. Class value
    // 2^31 + 3 (31 data bits) with index width 1 wraps to offset 1.
    BlockBuilder ok;
    ok.literal_width_change(8).literal(1).index_width_change(1, 1).match(0x80000003u, 1, 1, 2);
    ok.end_marker();
    EXPECT_EQ(bounded(ok.finish(false), 64), 7u);

    BlockBuilder wide_class;
    wide_class.literal_width_change(8).literal(1).index_width_change(1, 1).bits(0b01, 2);
    for (int bit = 31; bit >= 0; --bit) wide_class.bits((bit == 0 ? 1u : 0u) << 1 | (bit > 0), 2);
    wide_class.bits(1, 1).gamma(2).end_marker();
    EXPECT_EQ(bounded(wide_class.finish_with_header(64, 0), 64), 0u);

    BlockBuilder wide_length;
    wide_length.literal_width_change(8).literal(1).literal(2).bits(0b01, 2).gamma(3).bits(1, 8);
    for (int bit = 31; bit >= 0; --bit) wide_length.bits(0u << 1 | (bit > 0), 2);
    wide_length.end_marker();
    EXPECT_EQ(bounded(wide_length.finish_with_header(64, 0), 64), 0u);
}

TEST(DecodeBounded, CopyFromBeforeTheStart) {
    const std::function<void(BlockBuilder&)> copies[] = {
        [](BlockBuilder& b) { b.short_match(4, 0); },
        [](BlockBuilder& b) { b.near_byte(5); },
        [](BlockBuilder& b) { b.match_at(4, 6); },
        [](BlockBuilder& b) { b.match_at(1000, 6); },
        [](BlockBuilder& b) { b.match(0xFFFF, 0xFF, 8, 2); },
    };
    for (std::size_t i = 0; i < std::size(copies); ++i) {
        // Three bytes decoded: an offset of 3 is fine, 4 is before the start.
        BlockBuilder b;
        b.literal_width_change(8).literal(1).literal(2).literal(3);
        copies[i](b);
        b.end_marker();
        EXPECT_EQ(bounded(b.finish_with_header(64, 0), 64), 0u) << "copy " << i;
    }
    BlockBuilder fine;
    fine.literal_width_change(8).literal(1).literal(2).literal(3).short_match(3, 0).near_byte(6);
    fine.end_marker();
    EXPECT_EQ(bounded(fine.finish_with_header(64, 0), 64), 6u);

    // A RepeatMatch with nothing decoded yet copies from 1 back: before the start.
    BlockBuilder repeat;
    repeat.literal_width_change(8).repeat_match(2).end_marker();
    EXPECT_EQ(bounded(repeat.finish_with_header(64, 0), 64), 0u);
    BlockBuilder near;
    near.near_byte(2).end_marker();
    EXPECT_EQ(bounded(near.finish_with_header(64, 0), 64), 0u);
}

// Each way of writing a byte, as the token that writes the byte one past
// the limit.
const std::function<void(BlockBuilder&)> kLastWriters[] = {
    [](BlockBuilder& b) { b.literal(0x42); },
    [](BlockBuilder& b) { b.zero_byte(); },
    [](BlockBuilder& b) { b.near_byte(3); },
    [](BlockBuilder& b) { b.short_match(2, 3); },
    [](BlockBuilder& b) { b.repeat_match(9); },
    [](BlockBuilder& b) { b.match_at(5, 20); },
    [](BlockBuilder& b) { b.literal_block(random_bytes(512, 2)); },
};

TEST(DecodeBounded, WritePastCapacityOrUncompressedSize) {
    for (std::size_t i = 0; i < std::size(kLastWriters); ++i) {
        BlockBuilder b;
        b.literal_width_change(8);
        for (std::uint32_t v = 0; v < 10; ++v) b.literal(v);
        kLastWriters[i](b);
        b.end_marker();
        const auto size = static_cast<std::uint32_t>(b.expected().size());
        SCOPED_TRACE("token " + std::to_string(i));
        // No checksum: the true size, as header and capacity, is accepted...
        const Bytes block = b.finish(false);
        EXPECT_EQ(bounded(block, size), size);
        // ...one byte less capacity is not, whatever the header says...
        const Decoded short_capacity = decode_bounded(block, block.size(), size - 1);
        EXPECT_EQ(short_capacity.result, 0u);
        // ...nor one byte less in the header, whatever the capacity.
        EXPECT_EQ(bounded(b.finish_with_header(size - 1, 0), size + 1000), 0u);
        // With a checksum, capacity below uncompressed_size is refused at once.
        const Bytes with_checksum = b.finish();
        EXPECT_EQ(bounded(with_checksum, size), size);
        const Decoded refused = decode_bounded(with_checksum, with_checksum.size(), size - 1);
        EXPECT_EQ(refused.result, 0u);
        EXPECT_EQ(refused.output, Bytes(size - 1, kOutputFill));
    }
}

TEST(DecodeBounded, ChecksumNeedsAllOfUncompressedSizeWritten) {
    // The stream writes 3 bytes; the header says 8 with a checksum of those
    // 3 bytes and 5 more that the buffer happened to hold: refused at every
    // capacity, since the bytes the stream did not write decide nothing.
    BlockBuilder b;
    b.literal_width_change(8).literal(1).literal(2).literal(3).end_marker();
    Bytes buffer = {1, 2, 3, kOutputFill, kOutputFill, kOutputFill, kOutputFill, kOutputFill};
    const Bytes block = b.finish_with_header(8, format::block_checksum(buffer.data(), 8));
    for (std::uint32_t capacity : {3u, 7u, 8u, 100u}) EXPECT_EQ(bounded(block, capacity), 0u) << capacity;
    // Without a checksum a capacity of 3 does.
    EXPECT_EQ(bounded(b.finish_with_header(8, 0), 3), 3u);
}

TEST(DecodeBounded, DecodedSizeFollowsTheTokensWithoutWriting) {
    BlockBuilder b;
    ordinary_tokens(b);
    const Bytes block = b.finish();
    const auto size = static_cast<std::uint32_t>(b.expected().size());
    EXPECT_EQ(decoded_size(block.data(), static_cast<std::uint32_t>(block.size())), size);
    // The checksum is not looked at; a header claiming more shows the bytes
    // the stream really makes, one claiming less is refused.
    Bytes more = b.finish_with_header(256u << 20, 0x12345678);
    EXPECT_EQ(decoded_size(more.data(), static_cast<std::uint32_t>(more.size())), size);
    Bytes less = b.finish_with_header(size - 1, 0);
    EXPECT_EQ(decoded_size(less.data(), static_cast<std::uint32_t>(less.size())), 0xFFFFFFFFu);
    // Cut short, foreign, null.
    EXPECT_EQ(decoded_size(block.data(), static_cast<std::uint32_t>(block.size() - 4)), 0xFFFFFFFFu);
    EXPECT_EQ(decoded_size(block.data(), 9), 0xFFFFFFFFu);
    EXPECT_EQ(decoded_size(nullptr, 100), 0xFFFFFFFFu);
}

TEST(DecodeBounded, ChecksumMismatchGivesZeroWithTheBytesInTheBuffer) {
    BlockBuilder b;
    ordinary_tokens(b);
    Bytes block = b.finish();
    block[format::kChecksumOffset + 2] ^= 0x10;
    const Decoded d = decode_bounded(block, block.size(), header_size(block));
    EXPECT_EQ(d.result, 0u);
    EXPECT_EQ(d.output, b.expected());
}

TEST(DecodeBounded, CutShortBlocks) {
    // Every block_size below the full block is refused: the last word holds
    // the EndMarker's last bit. Sizes that are not whole words included.
    BlockBuilder b;
    ordinary_tokens(b);
    const Bytes block = b.finish();
    const std::uint32_t size = header_size(block);
    for (std::size_t cut = 0; cut < block.size(); ++cut) {
        const Decoded d = decode_bounded(block, cut, size);
        ASSERT_EQ(d.result, 0u) << "block_size " << cut << " of " << block.size();
    }
    EXPECT_EQ(decode_bounded(block, block.size(), size).result, size);
}

TEST(DecodeBounded, CutShortOnAWordBoundary) {
    // The EndMarker ends on a word's last bit: one byte less is refused.
    BlockBuilder b;
    b.literal_width_change(8);
    while ((b.stream_bits() + 12) % 32 != 0) b.literal(7);
    b.end_marker();
    const Bytes block = b.finish();
    const std::uint32_t size = header_size(block);
    EXPECT_EQ(decode_bounded(block, block.size(), size).result, size);
    EXPECT_EQ(decode_bounded(block, block.size() - 1, size).result, 0u);
    EXPECT_EQ(decode_bounded(block, block.size() - 4, size).result, 0u);
}

TEST(DecodeBounded, StreamWithoutAnEndMarker) {
    // Zero bits past the end would read as an EndMarker: they must not count.
    BlockBuilder b;
    b.literal_width_change(8).literal(1).literal(2);
    const Bytes block = b.finish_with_header(2, 0);
    EXPECT_EQ(bounded(block, 2), 0u);
    // A LiteralBlock cut inside its run.
    BlockBuilder c;
    c.literal_width_change(8).literal_block(random_bytes(256, 3)).end_marker();
    const Bytes full = c.finish_with_header(256, 0);
    EXPECT_EQ(bounded(full, 256), 256u);
    for (std::size_t cut : {12u, 40u, 100u, 200u, 265u})
        EXPECT_EQ(decode_bounded(full, cut, 256).result, 0u) << cut;
}

// Every single-bit flip of a few blocks, and random byte damage: the bounded
// decoder may accept or refuse, but stays inside its buffers (guarded) and,
// when it accepts, agrees with the other two.
TEST(DecodeBounded, DamagedBlocks) {
    std::vector<Bytes> blocks;
    {
        BlockBuilder b;
        ordinary_tokens(b);
        blocks.push_back(b.finish());
        blocks.push_back(b.finish(false));
    }
    {
        BlockBuilder b;
        b.literal_width_change(8).literal(0x61).repeat_match(18).near_byte(2).end_marker();
        blocks.push_back(b.finish(false));
    }
    for (const Bytes& good : blocks) {
        const std::uint32_t capacity = header_size(good) + 64;
        for (std::size_t bit = 0; bit < good.size() * 8; ++bit) {
            Bytes block = good;
            block[bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
            if (bit / 8 >= 2 && bit / 8 < 6) continue;  // header size: below
            expect_agreement_if_accepted(block, capacity);
            if (HasFailure()) return;
        }
    }
    std::mt19937 random(77);
    for (int round = 0; round < 3000; ++round) {
        Bytes block = blocks[static_cast<std::size_t>(round) % blocks.size()];
        const int damage = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < damage; ++i)
            block[kBlockHeaderSize + random() % (block.size() - kBlockHeaderSize)] =
                static_cast<std::uint8_t>(random());
        if (round % 3 == 0) block.resize(kBlockHeaderSize + random() % (block.size() - 9));
        expect_agreement_if_accepted(block, header_size(block) + 16);
        if (HasFailure()) return;
    }
}

TEST(DecodeBounded, DamagedHeaderSize) {
    BlockBuilder b;
    ordinary_tokens(b);
    const Bytes good = b.finish(false);
    const std::uint32_t size = header_size(good);
    for (std::uint32_t header : {0u, 1u, size - 1, size, size + 1, 0xFFFFFFFFu}) {
        Bytes block = good;
        format::store_le32(block.data() + format::kSizeOffset, header);
        const std::uint32_t capacity = std::min(header, size + 8);
        const std::uint32_t result = bounded(block, capacity);
        EXPECT_EQ(result, header >= size ? size : 0u) << "header size " << header;
        expect_agreement_if_accepted(block, capacity);
    }
}

}  // namespace
}  // namespace zeltra::testing

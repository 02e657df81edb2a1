// .zlt streams forged as an attacker would, with what every interface must
// answer and no more memory than their own bytes may take, and a valid frame
// of zeros in blocks of any size that is small on disk and huge decoded. The
// frame, tool and Python tests share the cases (the Python tests build the
// same bytes with struct).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frame/content_hash.h"
#include "frame/frame_format.h"
#include "frame/little_endian.h"
#include "support/block_builder.h"

namespace zeltra::frame_test {

using Bytes = std::vector<std::uint8_t>;

// A frame header: block size, and the content size when given.
inline Bytes forged_header(std::uint32_t block_size, const std::uint64_t* content_size = nullptr) {
    Bytes header(frame::kMagic, frame::kMagic + 4);
    header.push_back(frame::kVersion);
    header.push_back(content_size != nullptr ? frame::kFlagContentSize : 0);
    header.resize(frame::kHeaderBaseSize + (content_size != nullptr ? 8 : 0));
    frame::store_le32(header.data() + 6, block_size);
    if (content_size != nullptr) frame::store_le64(header.data() + 10, *content_size);
    return header;
}

inline void append_le32(Bytes& bytes, std::uint32_t value) {
    bytes.resize(bytes.size() + 4);
    frame::store_le32(bytes.data() + bytes.size() - 4, value);
}

// A block behind its prefix.
inline void append_block(Bytes& stream, bool raw, const Bytes& payload) {
    append_le32(stream, frame::block_prefix(raw, static_cast<std::uint32_t>(payload.size())));
    stream.insert(stream.end(), payload.begin(), payload.end());
}

// The end mark and the XXH64 of content.
inline void append_trailer(Bytes& stream, const Bytes& content) {
    frame::ContentHash hash;
    hash.update(content.data(), content.size());
    append_le32(stream, frame::kEndMark);
    stream.resize(stream.size() + 8);
    frame::store_le64(stream.data() + stream.size() - 8, hash.digest());
}

// A ZELTRA block of a ZeroByte and a RepeatMatch: size zeros, no checksum;
// a few words whatever the size. The RepeatMatch (prefix 01, class value 2)
// is laid down as raw bits, which the builder does not model: its model
// would hold all the zeros.
inline Bytes zeros_block(std::uint32_t size) {
    testing::BlockBuilder b;
    b.literal_width_change(8).zero_byte().bits(0b0100, 4).gamma(size - 1).end_marker();
    return b.finish_with_header(size, 0);
}

// A valid frame of blocks blocks of block_size zeros each, with its content
// size: 4 GiB in blocks of 256 MiB take 400-odd bytes.
inline Bytes zeros_frame(std::uint32_t block_size, std::uint32_t blocks) {
    const std::uint64_t content = std::uint64_t{block_size} * blocks;
    Bytes stream = forged_header(block_size, &content);
    const Bytes block = zeros_block(block_size);
    for (std::uint32_t i = 0; i < blocks; ++i) append_block(stream, false, block);
    frame::ContentHash hash;
    const Bytes zeros(1 << 20);
    for (std::uint64_t left = content; left != 0;) {
        const std::size_t n = left < zeros.size() ? static_cast<std::size_t>(left) : zeros.size();
        hash.update(zeros.data(), n);
        left -= n;
    }
    append_le32(stream, frame::kEndMark);
    stream.resize(stream.size() + 8);
    frame::store_le64(stream.data() + stream.size() - 8, hash.digest());
    return stream;
}

struct ForgedStream {
    std::string name;
    Bytes bytes;
    // zeltra_error_string's answer; "" for a stream that decodes (to nothing).
    std::string error;
};

// Each stream claims far more than it holds; none may cost more memory than
// a few MiB.
inline std::vector<ForgedStream> forged_streams() {
    constexpr std::uint32_t kLargest = frame::kMaxBlockSize;
    std::vector<ForgedStream> cases;

    // A content size of 2^60 over three bytes.
    const std::uint64_t huge = std::uint64_t{1} << 60;
    Bytes huge_content = forged_header(kLargest, &huge);
    append_block(huge_content, true, {'a', 'b', 'c'});
    append_trailer(huge_content, {'a', 'b', 'c'});
    cases.push_back({"huge content size", huge_content, "content size mismatch"});

    // Blocks of 256 MiB, and none.
    Bytes no_blocks = forged_header(kLargest);
    append_trailer(no_blocks, {});
    cases.push_back({"huge block size with no blocks", no_blocks, ""});

    // One block of a dozen bytes whose header claims 256 MiB.
    testing::BlockBuilder b;
    b.literal_width_change(8).literal('a').end_marker();
    const std::uint64_t claimed = kLargest;
    Bytes short_block = forged_header(kLargest, &claimed);
    append_block(short_block, false, b.finish_with_header(kLargest, 0));
    append_trailer(short_block, Bytes(1, 'a'));
    cases.push_back({"short block claiming 256 MiB", short_block, "damaged block 1"});

    // Prefixes of 256 MiB blocks, raw and compressed, and 100 bytes.
    for (bool raw : {true, false}) {
        Bytes cut = forged_header(kLargest);
        append_le32(cut, frame::block_prefix(raw, kLargest));
        Bytes payload = zeros_block(kLargest);
        payload.resize(100, 0x5A);
        cut.insert(cut.end(), payload.begin(), payload.end());
        cases.push_back({raw ? "stored block cut short" : "compressed block cut short", cut,
                         "unexpected end of input"});
    }

    // A skippable frame claiming 4 GiB - 1 bytes of data over 100, after a
    // valid frame: passed over as it comes, never held.
    Bytes skippable_cut = forged_header(kLargest);
    append_trailer(skippable_cut, {});
    Bytes skippable(frame::kSkippableHeaderSize + 100, 0x5A);
    frame::encode_skippable_header(0, 0xFFFFFFFFu, skippable.data());
    skippable_cut.insert(skippable_cut.end(), skippable.begin(), skippable.end());
    cases.push_back({"skippable frame cut short", skippable_cut, "unexpected end of input"});

    // A valid block header claiming 1 MiB over 4 KiB of noise.
    Bytes garbage = forged_header(1u << 20);
    Bytes payload = zeros_block(1u << 20);
    payload.resize(10);
    std::uint32_t state = 12345;
    while (payload.size() < 4096) {
        state = state * 1664525u + 1013904223u;
        payload.push_back(static_cast<std::uint8_t>(state >> 24));
    }
    append_block(garbage, false, payload);
    append_trailer(garbage, {});
    cases.push_back({"valid block header over garbage", garbage, "damaged block 1"});

    // A valid frame, then one whose block copies from offset 0 without a
    // checksum: bytes the decoder never wrote must not come out.
    Bytes offset_zero = forged_header(frame::kMinBlockSize);
    const Bytes first(frame::kMinBlockSize - 1, 'x');
    append_block(offset_zero, true, first);
    append_trailer(offset_zero, first);
    const Bytes second_header = forged_header(frame::kMinBlockSize);
    offset_zero.insert(offset_zero.end(), second_header.begin(), second_header.end());
    testing::BlockBuilder z;
    z.literal_width_change(8).literal(1).match(3, 0, 8, 11).end_marker();
    append_block(offset_zero, false, z.finish_with_header(16, 0));
    append_trailer(offset_zero, Bytes(16, 1));
    cases.push_back({"copy from offset 0 after a frame", offset_zero, "damaged block 2"});
    return cases;
}

}  // namespace zeltra::frame_test

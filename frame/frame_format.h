// The .zlt frame: a header, blocks each behind a 4-byte prefix, an end mark
// and the XXH64 of the content. docs/frame-format.md describes it field by
// field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace zeltra::frame {

inline constexpr std::uint8_t kMagic[4] = {0x89, 'Z', 'L', 'T'};
inline constexpr std::uint8_t kVersion = 1;
inline constexpr std::uint8_t kFlagContentSize = 0x01;
inline constexpr std::uint8_t kKnownFlags = kFlagContentSize;

// magic, version, flags, block size; then the content size when flagged.
inline constexpr std::size_t kHeaderBaseSize = 10;
inline constexpr std::size_t kContentSizeFieldSize = 8;
inline constexpr std::size_t kMaxHeaderSize = kHeaderBaseSize + kContentSizeFieldSize;

inline constexpr std::uint32_t kMinBlockSize = 64u << 10;
inline constexpr std::uint32_t kMaxBlockSize = 256u << 20;
// The corpus, cut into blocks of this size, compresses within 1% of what one
// block of the whole gives at level 9 (0.65%); half of it costs 2.9%.
inline constexpr std::uint32_t kDefaultBlockSize = 1u << 20;

// A block prefix holds the stored length in its low 31 bits and sets the top
// bit for a raw block. A prefix of 0 is the end mark.
inline constexpr std::size_t kBlockPrefixSize = 4;
inline constexpr std::uint32_t kRawBlockFlag = 0x80000000u;
inline constexpr std::uint32_t kEndMark = 0;
inline constexpr std::size_t kChecksumSize = 8;

struct FrameHeader {
    std::uint32_t block_size = kDefaultBlockSize;
    std::optional<std::uint64_t> content_size;
};

// Writes the header to out, which holds kMaxHeaderSize bytes; returns its length.
std::size_t encode_header(const FrameHeader& header, std::uint8_t* out);

// The number of blocks that content_size bytes take.
inline std::uint64_t block_count(std::uint64_t content_size, std::uint32_t block_size) {
    return content_size / block_size + (content_size % block_size != 0);
}

inline std::uint32_t block_prefix(bool raw, std::uint32_t stored_size) {
    return stored_size | (raw ? kRawBlockFlag : 0u);
}

}  // namespace zeltra::frame

// The .zlt frame: a header, blocks each behind a 4-byte prefix, an end mark
// and the XXH64 of the content. docs/frame-format.md describes it field by
// field. This header, like frame_parser.h and frame_fault.h, needs no
// allocation, no threads, no exceptions and no C library, so that a
// freestanding build can take it as it is.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace zeltra::frame {

inline constexpr uint8_t kMagic[4] = {0x89, 'Z', 'L', 'T'};
inline constexpr size_t kMagicSize = sizeof kMagic;

// A skippable frame: one of 16 magics, 80 to 8F then `ZLS`, a 4-byte length
// and that many bytes of data, which readers pass over. The first byte
// shares its high nibble with the frame magic's, so that both are binary
// from their first byte and neither can start a ZELTRA block (`KW`); the low
// nibble, the variant, is the writer's to use.
inline constexpr uint8_t kSkippableMagicHigh = 0x80;
inline constexpr uint8_t kSkippableMagicTail[3] = {'Z', 'L', 'S'};
inline constexpr unsigned kSkippableVariants = 16;
inline constexpr size_t kSkippableHeaderSize = kMagicSize + 4;
inline constexpr uint64_t kMaxSkippableSize = 0xFFFFFFFFu;
inline constexpr uint8_t kVersion = 1;
inline constexpr uint8_t kFlagContentSize = 0x01;
inline constexpr uint8_t kFlagDictionary = 0x02;
inline constexpr uint8_t kKnownFlags = kFlagContentSize | kFlagDictionary;
// A compact frame: one block of at most kMaxCompactContent bytes, its
// content size and stored length in the header's last 4 bytes (where the
// block size stands otherwise), a ZELTRA block stored without its own
// header, and no end mark. For small messages.
inline constexpr uint8_t kFlagCompact = 0x04;
inline constexpr uint32_t kMaxCompactContent = 0xFFFF;

// magic, version, flags, block size; then the content size and the
// dictionary's id, each when flagged.
inline constexpr size_t kHeaderBaseSize = 10;
inline constexpr size_t kContentSizeFieldSize = 8;
inline constexpr size_t kDictionaryIdSize = 4;
inline constexpr size_t kSizedHeaderSize = kHeaderBaseSize + kContentSizeFieldSize;
inline constexpr size_t kMaxHeaderSize = kSizedHeaderSize + kDictionaryIdSize;

inline constexpr uint32_t kMinBlockSize = 64u << 10;
inline constexpr uint32_t kMaxBlockSize = 256u << 20;
// The corpus, cut into blocks of this size, compresses within 1% of what one
// block of the whole gives at level 9 (0.65%); half of it costs 2.9%.
inline constexpr uint32_t kDefaultBlockSize = 1u << 20;

// A block prefix holds the stored length in its low 31 bits and sets the top
// bit for a raw block. A prefix of 0 is the end mark.
inline constexpr size_t kBlockPrefixSize = 4;
inline constexpr uint32_t kRawBlockFlag = 0x80000000u;
inline constexpr uint32_t kEndMark = 0;
inline constexpr size_t kChecksumSize = 8;
inline constexpr size_t kTrailerSize = kBlockPrefixSize + kChecksumSize;

struct FrameHeader {
    uint32_t block_size = kDefaultBlockSize;
    bool has_content_size = false;
    uint64_t content_size = 0;  // when has_content_size
    // Blocks were compressed with the dictionary of this id
    // (dictionary_id_of); when has_dictionary.
    bool has_dictionary = false;
    uint32_t dictionary_id = 0;
    // A compact frame (kFlagCompact): has_content_size is set, block_size is
    // kMinBlockSize, and its one block has compact_stored bytes.
    bool compact = false;
    uint32_t compact_stored = 0;
};

// The header's length for its flags byte, and of a header.
inline size_t header_size(uint8_t flags) {
    return kHeaderBaseSize + ((flags & kFlagContentSize) != 0 ? kContentSizeFieldSize : 0) +
           ((flags & kFlagDictionary) != 0 ? kDictionaryIdSize : 0);
}
inline uint8_t header_flags(const FrameHeader& header) {
    const uint8_t size_flag = header.compact ? kFlagCompact : header.has_content_size ? kFlagContentSize : 0;
    return static_cast<uint8_t>(size_flag | (header.has_dictionary ? kFlagDictionary : 0));
}
inline size_t header_size(const FrameHeader& header) { return header_size(header_flags(header)); }

inline bool is_valid_block_size(uint64_t block_size) {
    return block_size >= kMinBlockSize && block_size <= kMaxBlockSize;
}

// Writes the header to out, which holds kMaxHeaderSize bytes; returns its length.
size_t encode_header(const FrameHeader& header, uint8_t* out);

// Writes a skippable frame's magic and length to out, which holds
// kSkippableHeaderSize bytes; variant < kSkippableVariants.
void encode_skippable_header(unsigned variant, uint32_t size, uint8_t* out);

// Writes the end mark and the checksum to out, which holds kTrailerSize bytes.
void encode_trailer(uint64_t checksum, uint8_t* out);

// Writes the ZELTRA_BLOCK_HEADER_SIZE bytes that a compact frame's
// compressed block was stored without: its magic, its content size and
// checksum 0 (the frame's checksum covers the content).
void encode_headless_block_header(uint32_t content_size, uint8_t* out);

// The number of blocks that content_size bytes take.
inline uint64_t block_count(uint64_t content_size, uint32_t block_size) {
    return content_size / block_size + (content_size % block_size != 0);
}

inline uint32_t block_prefix(bool raw, uint32_t stored_size) { return stored_size | (raw ? kRawBlockFlag : 0u); }

}  // namespace zeltra::frame

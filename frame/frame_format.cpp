/*
 * Lays out a frame's headers and trailer as little-endian bytes in buffers whose size the caller
 * guarantees; nothing is checked here. FrameParser reads the header, trailer and skippable header
 * back at these same offsets, so a change to one side needs the same change to the other.
 */
#include "frame/frame_format.h"

#include "frame/little_endian.h"

namespace zeltra::frame {

size_t encode_header(const FrameHeader& header, uint8_t* out) {
    for (size_t i = 0; i < sizeof kMagic; ++i) out[i] = kMagic[i];
    out[4] = kVersion;
    out[5] = header_flags(header);
    if (header.compact) {
        // Both sizes are cut to 16 bits, so they must be at most 0xFFFF: content 300 stored as 120
        // gives the bytes 2C 01 78 00.
        store_le16(out + 6, static_cast<uint16_t>(header.content_size));
        store_le16(out + 8, static_cast<uint16_t>(header.compact_stored));
    } else {
        store_le32(out + 6, header.block_size);
    }
    size_t size = kHeaderBaseSize;
    if (header.has_content_size && !header.compact) {
        store_le64(out + size, header.content_size);
        size += kContentSizeFieldSize;
    }
    if (header.has_dictionary) {
        store_le32(out + size, header.dictionary_id);
        size += kDictionaryIdSize;
    }
    return size;
}

void encode_skippable_header(unsigned variant, uint32_t size, uint8_t* out) {
    out[0] = static_cast<uint8_t>(kSkippableMagicHigh | variant);
    for (size_t i = 0; i < sizeof kSkippableMagicTail; ++i) out[1 + i] = kSkippableMagicTail[i];
    store_le32(out + kMagicSize, size);
}

void encode_trailer(uint64_t checksum, uint8_t* out) {
    store_le32(out, kEndMark);
    store_le64(out + kBlockPrefixSize, checksum);
}

void encode_headless_block_header(uint32_t content_size, uint8_t* out) {
    out[0] = 'K';
    out[1] = 'W';
    store_le32(out + 2, content_size);
    store_le32(out + 6, 0);
}

}  // namespace zeltra::frame

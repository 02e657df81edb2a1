/*
 * Locates a seek table from the footer at the end of a source and checks it before its entries are
 * relied on. The offset that seek_table_start works out is the start that check_seek_table
 * compares with the sum of the stored sizes. The count it returns is the bound for the index given
 * to seek_entry, which does no checking itself.
 */
#include <string.h>

#include "frame/little_endian.h"
#include "frame/seek_table.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace zeltra::frame {

uint32_t seek_table_checksum(const uint8_t* entries_and_count, size_t size) {
    return static_cast<uint32_t>(XXH64(entries_and_count, size, 0));
}

uint64_t seek_table_start(const uint8_t* footer, uint64_t source_size) {
    if (source_size < kSkippableHeaderSize + kSeekFooterSize) return 0;
    if (memcmp(footer + 8, kSeekFooterMagic, sizeof kSeekFooterMagic) != 0) return 0;
    // The uint64_t factor widens the product, so a footer with a huge count cannot wrap round to a
    // small table size.
    const uint64_t table_size = kSkippableHeaderSize + load_le32(footer) * uint64_t{kSeekEntrySize} + kSeekFooterSize;
    // A table is never the whole stream: at least a frame's header comes first.
    if (table_size >= source_size) return 0;
    // Above 0, since table_size is below source_size, which leaves 0 free to mean that there is no
    // table.
    return source_size - table_size;
}

SeekEntry seek_entry(const uint8_t* data, size_t i) {
    const uint8_t* const entry = data + kSkippableHeaderSize + i * kSeekEntrySize;
    return {load_le32(entry), load_le32(entry + 4)};
}

size_t check_seek_table(const uint8_t* data, size_t size, uint64_t start) {
    // Keeps the subtractions from size below from wrapping.
    if (size < kSkippableHeaderSize + kSeekFooterSize) return SIZE_MAX;
    uint8_t header[kSkippableHeaderSize];
    // The expected header is encoded afresh from size, so one comparison covers both the variant
    // and the length.
    encode_skippable_header(kSeekTableVariant, static_cast<uint32_t>(size - kSkippableHeaderSize), header);
    if (memcmp(data, header, sizeof header) != 0) return SIZE_MAX;
    const uint8_t* const body = data + kSkippableHeaderSize;
    const size_t count = (size - kSkippableHeaderSize - kSeekFooterSize) / kSeekEntrySize;
    const uint8_t* const footer = body + count * kSeekEntrySize;
    if (load_le32(footer) != count || load_le32(footer + 4) != seek_table_checksum(body, footer + 4 - body)) {
        return SIZE_MAX;
    }
    uint64_t offset = 0;
    for (size_t i = 0; i < count; ++i) {
        const SeekEntry entry = seek_entry(data, i);
        // A block holds its prefix and at least one byte, and no more than a
        // block may; the runs between blocks hold something.
        const bool block_fits = entry.content == 0 ? entry.stored != 0
                                                   : entry.stored > kBlockPrefixSize &&
                                                         entry.stored - kBlockPrefixSize <= kMaxBlockSize &&
                                                         entry.content <= kMaxBlockSize;
        if (!block_fits) return SIZE_MAX;
        offset += entry.stored;
    }
    // Entries with 100 and 50 stored bytes are accepted only for a table that starts at 150.
    return offset == start ? count : SIZE_MAX;
}

}  // namespace zeltra::frame

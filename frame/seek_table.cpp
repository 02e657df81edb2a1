#include "frame/seek_table.h"

#include <string.h>

#include "frame/little_endian.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace zeltra::frame {
namespace {

// The low 32 bits of XXH64 over the entries and the entry count.
uint32_t table_checksum(const uint8_t* entries_and_count, size_t size) {
    return static_cast<uint32_t>(XXH64(entries_and_count, size, 0));
}

}  // namespace

std::vector<uint8_t> encode_seek_table(const std::vector<SeekEntry>& entries) {
    const size_t data_size = entries.size() * kSeekEntrySize + kSeekFooterSize;
    std::vector<uint8_t> table(kSkippableHeaderSize + data_size);
    encode_skippable_header(kSeekTableVariant, static_cast<uint32_t>(data_size), table.data());
    uint8_t* at = table.data() + kSkippableHeaderSize;
    for (const SeekEntry& entry : entries) {
        store_le32(at, entry.stored);
        store_le32(at + 4, entry.content);
        at += kSeekEntrySize;
    }
    store_le32(at, static_cast<uint32_t>(entries.size()));
    store_le32(at + 4, table_checksum(table.data() + kSkippableHeaderSize, at + 4 - (table.data() + kSkippableHeaderSize)));
    memcpy(at + 8, kSeekFooterMagic, sizeof kSeekFooterMagic);
    return table;
}

uint64_t seek_table_start(const uint8_t* footer, uint64_t source_size) {
    if (source_size < kSkippableHeaderSize + kSeekFooterSize) return 0;
    if (memcmp(footer + 8, kSeekFooterMagic, sizeof kSeekFooterMagic) != 0) return 0;
    const uint64_t table_size = kSkippableHeaderSize + load_le32(footer) * uint64_t{kSeekEntrySize} + kSeekFooterSize;
    // A table is never the whole stream: at least a frame's header comes first.
    if (table_size >= source_size) return 0;
    return source_size - table_size;
}

bool decode_seek_table(const uint8_t* data, size_t size, uint64_t start, std::vector<SeekEntry>& entries) {
    if (size < kSkippableHeaderSize + kSeekFooterSize) return false;
    uint8_t header[kSkippableHeaderSize];
    encode_skippable_header(kSeekTableVariant, static_cast<uint32_t>(size - kSkippableHeaderSize), header);
    if (memcmp(data, header, sizeof header) != 0) return false;
    const uint8_t* const body = data + kSkippableHeaderSize;
    const size_t count = (size - kSkippableHeaderSize - kSeekFooterSize) / kSeekEntrySize;
    const uint8_t* const footer = body + count * kSeekEntrySize;
    if (load_le32(footer) != count || load_le32(footer + 4) != table_checksum(body, footer + 4 - body)) return false;
    entries.clear();
    entries.reserve(count);
    uint64_t offset = 0;
    for (size_t i = 0; i < count; ++i) {
        const SeekEntry entry{load_le32(body + i * kSeekEntrySize), load_le32(body + i * kSeekEntrySize + 4)};
        // A block holds its prefix and at least one byte, and no more than a
        // block may; the runs between blocks hold something.
        const bool block_fits = entry.content == 0 ? entry.stored != 0
                                                   : entry.stored > kBlockPrefixSize &&
                                                         entry.stored - kBlockPrefixSize <= kMaxBlockSize &&
                                                         entry.content <= kMaxBlockSize;
        if (!block_fits) return false;
        offset += entry.stored;
        entries.push_back(entry);
    }
    return offset == start;
}

}  // namespace zeltra::frame

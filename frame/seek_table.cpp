/*
 * Builds a seek table as one skippable frame, and reads one back into entries once
 * check_seek_table has accepted it.
 */
#include "frame/seek_table.h"

#include <string.h>

#include "frame/little_endian.h"

namespace zeltra::frame {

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
    // The count is stored first because the checksum covers it along with the entries: for 2
    // entries that is 16 + 4 = 20 bytes, ending where the checksum itself goes.
    store_le32(at + 4, seek_table_checksum(table.data() + kSkippableHeaderSize, at + 4 - (table.data() + kSkippableHeaderSize)));
    memcpy(at + 8, kSeekFooterMagic, sizeof kSeekFooterMagic);
    return table;
}

bool decode_seek_table(const uint8_t* data, size_t size, uint64_t start, std::vector<SeekEntry>& entries) {
    const size_t count = check_seek_table(data, size, start);
    // entries is cleared only after this check, so a damaged table leaves the caller's vector as
    // it was.
    if (count == SIZE_MAX) return false;
    entries.clear();
    entries.reserve(count);
    for (size_t i = 0; i < count; ++i) entries.push_back(seek_entry(data, i));
    return true;
}

}  // namespace zeltra::frame

// The seek table: a skippable frame of variant 14 at the end of a stream
// that lists its blocks, so that a reader finds any block from the end of
// the file without walking the stream (docs/frame-format.md). Reading one
// (seek_table_check.cpp) takes no allocation, for the WebAssembly decoder.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "frame/frame_format.h"

namespace zeltra::frame {

inline constexpr unsigned kSeekTableVariant = 14;
inline constexpr size_t kSeekEntrySize = 8;
// Entry count, checksum, magic.
inline constexpr size_t kSeekFooterSize = 12;
inline constexpr uint8_t kSeekFooterMagic[4] = {'Z', 'S', 'E', 'K'};
// The most entries a table holds: its data's length fits a skippable frame.
inline constexpr uint64_t kMaxSeekEntries = (kMaxSkippableSize - kSeekFooterSize) / kSeekEntrySize;

// A run of the stream's bytes: a block (its prefix and payload, and the
// content it makes) or, with content 0, the bytes between blocks (headers,
// trailers, skippable frames).
struct SeekEntry {
    uint32_t stored = 0;
    uint32_t content = 0;
};

// The footer's checksum: the low 32 bits of XXH64 over the entries and the
// entry count.
uint32_t seek_table_checksum(const uint8_t* entries_and_count, size_t size);

// The whole skippable frame that lists the entries; at most kMaxSeekEntries.
std::vector<uint8_t> encode_seek_table(const std::vector<SeekEntry>& entries);

// Where a table ending at the end of a source of source_size bytes starts,
// read from its last kSeekFooterSize bytes; 0 when they are no footer or
// the table would not fit the source.
uint64_t seek_table_start(const uint8_t* footer, uint64_t source_size);

// Checks the table of size bytes at data (from its skippable header to its
// footer): its header, its checksum, each entry's form, and entries whose
// bytes add up to start, the table's own offset. Returns its entry count,
// or SIZE_MAX when it is damaged.
size_t check_seek_table(const uint8_t* data, size_t size, uint64_t start);

// Entry i of a table that check_seek_table has passed.
SeekEntry seek_entry(const uint8_t* data, size_t i);

// Reads the table as check_seek_table checks it into entries; false when
// it is damaged.
bool decode_seek_table(const uint8_t* data, size_t size, uint64_t start, std::vector<SeekEntry>& entries);

}  // namespace zeltra::frame

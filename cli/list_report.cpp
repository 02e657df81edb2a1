/*
 * Prints file lines, and in verbose mode their details, with printf to standard output. details_of
 * must be called before a file is walked, because the observer callbacks prefix their lines with
 * the name it stores. Blocks are counted in a shared member between frame_started and frame_ended;
 * add then prints the file's line and sums it for finish.
 */
#include "cli/list_report.h"

#include <cinttypes>
#include <cstdio>
#include <string>

#include "cli/messages.h"
#include "frame/seek_table.h"

namespace zeltra::cli {
namespace {

void print_header() {
    std::printf("%12s %13s %6s %7s  %-22s  %s\n", "compressed", "uncompressed", "ratio", "blocks", "check", "name");
}

// The widths repeat those of print_header, so both must change together; the 22 characters of the
// check column just hold "XXH64 " and 16 hex digits.
void print_line(const Outcome& outcome, const std::string& check, const std::string& name) {
    std::printf("%12" PRIu64 " %13" PRIu64 " %6s %7" PRIu64 "  %-22s  %s\n", outcome.framed, outcome.content,
                ratio_text(static_cast<double>(outcome.framed), static_cast<double>(outcome.content)).c_str(),
                outcome.blocks, check.c_str(), name.c_str());
}

// A block size as -B takes it: "1M", "64K", or bytes.
std::string block_size_text(std::uint32_t size) {
    // The larger unit is tried first: 1048576 gives "1M", while 1572864 leaves a remainder there
    // and gives "1536K".
    if (size % (1u << 20) == 0) return std::to_string(size >> 20) + "M";
    if (size % (1u << 10) == 0) return std::to_string(size >> 10) + "K";
    return std::to_string(size);
}

}  // namespace

ListObserver* ListReport::details_of(const std::string& name) {
    if (!verbose_) return nullptr;
    detailed_name_ = name;
    return this;
}

void ListReport::add(const Outcome& outcome, const std::string& name) {
    // In verbose mode each line follows its file's details: each gets the header.
    if (!header_printed_ || verbose_) print_header();
    header_printed_ = true;
    // Room for the longest text: 7 characters, up to 20 digits, 7 more and the terminator make 35.
    char check[40];
    // One checksum can stand for the file only when it has a single frame; otherwise the frame
    // count takes its place.
    if (outcome.frames == 1) {
        std::snprintf(check, sizeof check, "XXH64 %016" PRIx64, outcome.checksum);
    } else {
        std::snprintf(check, sizeof check, "XXH64, %" PRIu64 " frames", outcome.frames);
    }
    print_line(outcome, check, name);
    // Frames are not summed, as the totals line passes an empty check text.
    totals_.framed += outcome.framed;
    totals_.content += outcome.content;
    totals_.blocks += outcome.blocks;
    ++files_;
}

void ListReport::finish() {
    if (files_ > 1) print_line(totals_, "", "(totals)");
}

void ListReport::frame_started(std::uint64_t number, std::uint64_t offset, const frame::FrameHeader& header) {
    const std::string content =
        header.has_content_size ? "content size " + std::to_string(header.content_size) + " in the header"
                                : "no content size in the header";
    // A compact frame has one block, and no block size.
    const std::string form = header.compact ? "compact" : "block size " + block_size_text(header.block_size);
    char dictionary[32] = "";
    if (header.has_dictionary) std::snprintf(dictionary, sizeof dictionary, ", dictionary %08" PRIx32, header.dictionary_id);
    std::printf("%s: frame %" PRIu64 " at byte %" PRIu64 ", %s, %s%s\n", detailed_name_.c_str(), number, offset,
                form.c_str(), content.c_str(), dictionary);
    // Restarts the count for this frame; block_listed also takes zero as the sign to print its
    // column headings.
    frame_blocks_ = 0;
}

void ListReport::block_listed(const frame::BlockInfo& block) {
    if (frame_blocks_++ == 0) {
        std::printf("  %10s %13s %11s %11s %6s  %s\n", "block", "at byte", "stored", "content", "ratio", "kind");
    }
    std::printf("  %10" PRIu64 " %13" PRIu64 " %11" PRIu32 " %11" PRIu32 " %6s  %s\n", block.number, block.offset,
                block.stored_size, block.content_size,
                ratio_text(static_cast<double>(block.stored_size), static_cast<double>(block.content_size)).c_str(),
                block.raw ? "raw" : "zeltra");
}

// The footer size is compared before it is subtracted, so shorter data cannot take the difference
// below zero. Data of exactly the footer size counts as a table with 0 entries.
void ListReport::skippable_listed(const frame::SkippableInfo& skippable) {
    // A seek table is named with the entries its length makes; its bytes
    // are not read here (the range reads check them).
    const bool table_shaped = skippable.variant == frame::kSeekTableVariant &&
                              skippable.size >= frame::kSeekFooterSize &&
                              (skippable.size - frame::kSeekFooterSize) % frame::kSeekEntrySize == 0;
    const std::string table = table_shaped ? " (seek table, " +
                                                 std::to_string((skippable.size - frame::kSeekFooterSize) /
                                                                frame::kSeekEntrySize) +
                                                 " entries)"
                                           : "";
    std::printf("%s: skippable frame at byte %" PRIu64 ", variant %u%s, %" PRIu32 " bytes of data\n",
                detailed_name_.c_str(), skippable.offset, skippable.variant, table.c_str(), skippable.size);
}

// Prints the count that block_listed built up since frame_started, so the callbacks must come in
// that order.
void ListReport::frame_ended(std::uint64_t number, std::uint64_t end, std::uint64_t checksum) {
    std::printf("%s: frame %" PRIu64 " ends at byte %" PRIu64 ", %" PRIu64 " block%s, XXH64 %016" PRIx64 "\n",
                detailed_name_.c_str(), number, end, frame_blocks_, frame_blocks_ == 1 ? "" : "s", checksum);
}

}  // namespace zeltra::cli

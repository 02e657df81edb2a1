/*
 * Decodes a byte range of a compressed file through an index of it. The index is configured,
 * loaded from the input descriptor and asked for its content size, which bounds a single buffer
 * that is reused for every read. The loop then moves from first towards end, writing out what each
 * read returned, until the range is covered or a read returns nothing. Library failures come back
 * inside size_t results and become exceptions in check, while the two deleters free the handles on
 * every way out.
 */
#include "cli/range_read.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "cli/fd_stream.h"
#include "frame/zeltra_frame.h"

namespace zeltra::cli {
namespace {

// What one read asks of the index: enough blocks of the default size for
// its threads to share.
constexpr std::size_t kPieceSize = 16u << 20;

struct IndexFree {
    void operator()(zeltra_index* x) const { zeltra_index_free(x); }
};
struct DictionaryFree {
    void operator()(zeltra_dictionary* d) const { zeltra_dictionary_free(d); }
};

// Passes ordinary results through and throws for error codes. A fault that
// dictionary_fault_message has words for gets that text; a null from it falls back to the
// library's general error string.
void check(std::size_t result) {
    if (!zeltra_is_error(result)) return;
    const char* const about_dictionary =
        dictionary_fault_message(static_cast<frame::Fault>(zeltra_get_error_code(result)));
    throw std::runtime_error(about_dictionary != nullptr ? about_dictionary : zeltra_error_string(result));
}

}  // namespace

Outcome read_range(int input, int output, std::uint64_t first, std::uint64_t end, unsigned threads,
                   const frame::Dictionary* dictionary) {
    const std::unique_ptr<zeltra_index, IndexFree> index(zeltra_index_create());
    if (!index) throw std::bad_alloc();
    check(zeltra_index_set_threads(index.get(), threads));
    // Declared outside the if, so that the dictionary set on the index lives on through the load
    // and the reads.
    std::unique_ptr<zeltra_dictionary, DictionaryFree> index_dictionary;
    if (frame::in_use(dictionary)) {
        index_dictionary.reset(zeltra_dictionary_create(dictionary->data(), dictionary->size()));
        if (!index_dictionary) throw std::bad_alloc();
        check(zeltra_index_set_dictionary(index.get(), index_dictionary.get()));
    }
    check(zeltra_index_load_fd(index.get(), input));
    zeltra_index_info info{};
    check(zeltra_index_get_info(index.get(), &info));
    // Both ends are clamped to the content before subtracting, so a short range or a short file
    // gets a small buffer. With 40 MiB of content, first at 10 MiB and end at 50 MiB, 30 MiB
    // remain and the piece is the full 16 MiB; with first past the content the difference is 0.
    const std::size_t piece_size = static_cast<std::size_t>(
        std::min<std::uint64_t>(kPieceSize, std::min(end, info.content_size) - std::min(first, info.content_size)));
    const std::unique_ptr<std::uint8_t[]> piece(new std::uint8_t[std::max<std::size_t>(piece_size, 1)]);
    Outcome outcome;
    for (std::uint64_t at = first; at < end;) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(piece_size, end - at));
        const std::size_t got = zeltra_index_read(index.get(), piece.get(), want, at);
        // Must come before got is used: an error code is also a size_t and would pass for a byte
        // count.
        check(got);
        if (got == 0) break;
        // A negative output decodes and counts the range without writing it.
        if (output >= 0) write_fully(output, piece.get(), got);
        outcome.content += got;
        at += got;
    }
    // Asked again because the first answer predates the reads, and blocks_decoded is wanted as it
    // stands after them.
    check(zeltra_index_get_info(index.get(), &info));
    outcome.blocks = info.blocks_decoded;
    outcome.frames = 1;
    return outcome;
}

}  // namespace zeltra::cli

// compress_block: the main loop over the tree match finder, in tables from
// the caller's callbacks.
#include <cstdint>

#include "codec/encode/block_compressor.h"
#include "codec/encode/choose_match.h"
#include "codec/encode/finder_tables.h"
#include "codec/encode/match_finder.h"
#include "codec/zeltra.h"

namespace zeltra {

namespace {

// The search of the main loop: the finder's matches and the choice over them.
class TreeSearch {
public:
    explicit TreeSearch(encode::MatchFinder& finder) : finder_(finder) {}

    void insert(std::uint32_t q) { finder_.insert(q); }

    encode::MatchChoice choose(std::uint32_t s, std::uint32_t limit, std::uint32_t index_width,
                               std::uint32_t last_offset) const {
        return encode::choose_match(finder_, s, limit, index_width, last_offset);
    }

private:
    // Held by reference, so the finder must outlive the search; inserts and choices go to the same
    // finder.
    encode::MatchFinder& finder_;
};

}  // namespace

extern "C" ZELTRA_API std::uint32_t zeltra_compress_block(const std::uint8_t* input,
                                                        std::uint32_t size, std::uint8_t* output,
                                                        std::uint32_t window, AllocCallback alloc,
                                                        FreeCallback free,
                                                        ProgressCallback progress,
                                                        std::uint32_t no_checksum) {
    if (size == 0 || alloc == nullptr || free == nullptr) return 0;
    // Clamped before anything uses it, because the same window sizes the tables and is then given
    // to the finder and the main loop; a differing value would let slots and tables disagree.
    window = encode::clamp_window(window, size);

    encode::FinderTables tables{};
    std::uint32_t length = 0;
    // When a table cannot be obtained the compression is skipped and length stays 0, which the
    // caller gets as the result.
    if (encode::obtain_finder_tables(alloc, window, tables)) {
        encode::MatchFinder finder(input, size, window, tables.keys, tables.nodes,
                                   tables.links);
        TreeSearch search(finder);
        length = encode::compress_with(input, size, output, window, search, progress, no_checksum);
    }
    // Runs on both paths: after a failure, tables still holds whatever was obtained before it. The
    // finder works in this memory, so its scope has to end first.
    encode::release_finder_tables(free, tables);
    return length;
}

}  // namespace zeltra

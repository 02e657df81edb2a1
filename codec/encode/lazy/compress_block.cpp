// compress_block: the main loop over a match finder in tables from the
// caller's callbacks: chains for small windows, trees for the others.
#include <cstdint>

#include "codec/encode/lazy/block_compressor.h"
#include "codec/encode/lazy/choose_match.h"
#include "codec/encode/search/chain_match_finder.h"
#include "codec/encode/search/finder_tables.h"
#include "codec/encode/search/match_finder.h"
#include "codec/zeltra.h"

namespace zeltra {

namespace {

// The search of the main loop: the tree finder's matches and the choice
// over them.
class TreeSearch {
public:
    explicit TreeSearch(encode::MatchFinder& finder) : finder_(finder) {}

    void insert(std::uint32_t first, std::uint32_t last) {
        for (std::uint32_t q = first; q <= last; ++q) finder_.insert(q);
    }

    void choose(std::uint32_t s, std::uint32_t limit, std::uint32_t index_width,
                std::uint32_t last_offset, std::uint32_t above, encode::MatchChoice& choice) const {
        const encode::ChoiceFloor floor =
            encode::choice_floor(finder_.input(), s, limit, last_offset, above);
        if (encode::choose_match(finder_, s, limit, index_width, last_offset, floor, choice)) return;
        encode::choose_match(finder_, s, limit, index_width, last_offset, encode::kEveryChoice,
                             choice);
    }

private:
    encode::MatchFinder& finder_;
};

// The same over a chain finder, which looks for matches only when asked.
template <class ChainFinder>
class ChainSearch {
public:
    explicit ChainSearch(ChainFinder& finder) : finder_(finder) {}

    void insert(std::uint32_t first, std::uint32_t last) { finder_.insert_through(first, last); }

    void choose(std::uint32_t s, std::uint32_t limit, std::uint32_t index_width,
                std::uint32_t last_offset, std::uint32_t above, encode::MatchChoice& choice) {
        const encode::ChoiceFloor floor =
            encode::choice_floor(finder_.input(), s, limit, last_offset, above);
        finder_.find_matches(floor.shortest);
        if (finder_.match_count() == 0) {
            // Nothing long enough: no choice, and none to look for.
            choice = {0, 0, 0};
            return;
        }
        if (encode::choose_match(finder_, s, limit, index_width, last_offset, floor, choice)) return;
        finder_.find_matches(encode::kEveryChoice.shortest);
        encode::choose_match(finder_, s, limit, index_width, last_offset, encode::kEveryChoice,
                             choice);
    }

private:
    ChainFinder& finder_;
};

// Compresses over a chain finder in tables.
template <class ChainFinder>
std::uint32_t compress_over_chains(const encode::FinderTables& tables, const std::uint8_t* input,
                                   std::uint32_t size, std::uint8_t* output, std::uint32_t window,
                                   ProgressCallback progress, std::uint32_t no_checksum) {
    ChainFinder finder(input, size, window, tables.keys,
                       static_cast<std::uint16_t*>(tables.per_position[0]),
                       static_cast<typename ChainFinder::Head*>(tables.per_position[1]));
    ChainSearch<ChainFinder> search(finder);
    return encode::compress_with(input, size, output, window, search, progress, no_checksum);
}

std::uint32_t compress_in(const encode::FinderTables& tables, const std::uint8_t* input,
                          std::uint32_t size, std::uint8_t* output, std::uint32_t window,
                          ProgressCallback progress, std::uint32_t no_checksum) {
    // Windows up to kLargestChainWindow are searched along chains: there
    // they are short, and inserting a position costs next to nothing until
    // it is searched, while the tree finder walks its tree at every
    // position. So are whole inputs of up to kLargestWideChainWindow bytes:
    // in so few positions the chains stay short enough, and on every kind
    // of data measured they were faster than the trees (2.5 to 3 times on
    // markup and protocol buffers, 1.04 to 1.4 times on a photo, a PDF and
    // text). Larger inputs keep the trees: over their windows the chains
    // were up to 1.4 times slower on some kinds (a shared library, a
    // manual). The trees also take the rare small windows whose slots are
    // not a position's low bits; all finders give the same matches.
    if (encode::ChainMatchFinder::fits(window, size)) {
        return compress_over_chains<encode::ChainMatchFinder>(tables, input, size, output, window,
                                                              progress, no_checksum);
    }
    if (encode::WideChainMatchFinder::fits(window, size)) {
        return compress_over_chains<encode::WideChainMatchFinder>(tables, input, size, output,
                                                                  window, progress, no_checksum);
    }
    encode::MatchFinder finder(input, size, window, tables.keys,
                               static_cast<encode::TreeNode*>(tables.per_position[0]),
                               static_cast<encode::PrefixLinks*>(tables.per_position[1]),
                               encode::kLazyKeyLength);
    TreeSearch search(finder);
    return encode::compress_with(input, size, output, window, search, progress, no_checksum);
}

}  // namespace

extern "C" ZELTRA_API std::uint32_t zeltra_compress_block(const std::uint8_t* input,
                                                        std::uint32_t size, std::uint8_t* output,
                                                        std::uint32_t window, AllocCallback alloc,
                                                        FreeCallback free,
                                                        ProgressCallback progress,
                                                        std::uint32_t no_checksum) {
    if (size == 0 || alloc == nullptr || free == nullptr) return 0;
    window = encode::clamp_window(window, size);

    encode::FinderTables tables{};
    std::uint32_t length = 0;
    if (encode::obtain_finder_tables(alloc, window, tables)) {
        length = compress_in(tables, input, size, output, window, progress, no_checksum);
    }
    encode::release_finder_tables(free, tables);
    return length;
}

}  // namespace zeltra

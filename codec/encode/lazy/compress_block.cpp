// compress_block: the main loop over a match finder in tables from the
// caller's callbacks: chains for small windows, trees for the others.
#include <cstdint>

#include "codec/encode/dictionary_input.h"
#include "codec/encode/host_memory.h"
#include "codec/encode/lazy/block_compressor.h"
#include "codec/encode/lazy/searches.h"
#include "codec/encode/search/chain_match_finder.h"
#include "codec/encode/search/finder_tables.h"
#include "codec/encode/search/match_finder.h"
#include "codec/zeltra.h"

namespace zeltra {

namespace {

// Compresses over a chain finder in tables.
template <class ChainFinder>
std::uint32_t compress_over_chains(const encode::FinderTables& tables, const std::uint8_t* input,
                                   std::uint32_t size, std::uint8_t* output, std::uint32_t window,
                                   ProgressCallback progress, std::uint32_t no_checksum,
                                   std::uint32_t prefix) {
    ChainFinder finder(input, size, window, tables.keys,
                       static_cast<std::uint16_t*>(tables.per_position[0]),
                       static_cast<typename ChainFinder::Head*>(tables.per_position[1]));
    encode::ChainSearch<ChainFinder> search(finder);
    return encode::compress_with(input, size, output, window, search, progress, no_checksum,
                                 prefix);
}

// The size bytes of input, the first prefix of them a dictionary's
// (BlockCompressor).
std::uint32_t compress_in(const encode::FinderTables& tables, const std::uint8_t* input,
                          std::uint32_t size, std::uint8_t* output, std::uint32_t window,
                          ProgressCallback progress, std::uint32_t no_checksum,
                          std::uint32_t prefix) {
    // Windows up to kLargestChainWindow are searched along chains: there
    // they are short, and inserting a position costs next to nothing until
    // it is searched, while the tree finder walks its tree at every
    // position. So are whole inputs of up to kLargestWideChainWindow bytes:
    // in so few positions the chains stay short enough, and on every kind
    // of data measured they were faster than the trees (2.5 to 3 times on
    // markup and protocol buffers, 1.04 to 1.4 times on a photo, a PDF and
    // text). Larger inputs with windows up to kLargestWideChainWindow try
    // both and keep the cheaper (SwitchingSearch, searches.h); larger
    // windows keep the trees. The trees also take the rare small windows
    // whose slots are not a position's low bits; all finders give the same
    // matches.
    if (encode::ChainMatchFinder::fits(window, size)) {
        return compress_over_chains<encode::ChainMatchFinder>(tables, input, size, output, window,
                                                              progress, no_checksum, prefix);
    }
    if (encode::SwitchingSearch::fits(window, size)) {
        encode::SwitchingSearch search(tables, input, size, window);
        return encode::compress_with(input, size, output, window, search, progress, no_checksum,
                                     prefix);
    }
    if (encode::WideChainMatchFinder::fits(window, size)) {
        return compress_over_chains<encode::WideChainMatchFinder>(
            tables, input, size, output, window, progress, no_checksum, prefix);
    }
    encode::MatchFinder finder(input, size, window, tables.keys,
                               static_cast<encode::TreeNode*>(tables.per_position[0]),
                               static_cast<encode::PrefixLinks*>(tables.per_position[1]),
                               encode::kLazyKeyLength);
    encode::TreeSearch search(finder);
    return encode::compress_with(input, size, output, window, search, progress, no_checksum,
                                 prefix);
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
        length = compress_in(tables, input, size, output, window, progress, no_checksum, 0);
    }
    encode::release_finder_tables(free, tables);
    return length;
}

extern "C" ZELTRA_API std::uint32_t zeltra_compress_block_dict(
    const std::uint8_t* input, std::uint32_t size, std::uint8_t* output, std::uint32_t window,
    AllocCallback alloc, FreeCallback free, ProgressCallback progress, std::uint32_t no_checksum,
    const std::uint8_t* dict, std::uint32_t dict_size) {
    if (dict == nullptr || dict_size == 0) {
        return zeltra_compress_block(input, size, output, window, alloc, free, progress,
                                     no_checksum);
    }
    if (size == 0 || alloc == nullptr || free == nullptr) return 0;
    const std::uint32_t prefix = encode::dictionary_prefix(
        dict_size, size, encode::clamp_window(window, encode::kLargestWindow));
    window = encode::clamp_window(window, prefix + size);

    encode::FinderTables tables{};
    encode::JoinedInput joined{};
    std::uint32_t length = 0;
    if (encode::obtain_finder_tables(alloc, window, tables)) {
        joined = encode::join_dictionary(alloc, input, size, dict, dict_size, prefix);
        if (joined.bytes != nullptr) {
            length = compress_in(tables, joined.bytes, joined.size, output, window, progress,
                                 no_checksum, prefix);
        }
    }
    encode::release_finder_tables(free, tables);
    encode::host_release(free, joined.bytes);
    return length;
}

}  // namespace zeltra

/*
 * Turns a run of input positions into one flat match list with two index arrays marking where each
 * position's entries begin and split. Up to four trees share one caller-supplied block, and every
 * position passes through them in ascending order, even where no matches are wanted. The trees and
 * the end of the last long match carry over between calls, so each call must start where the
 * previous one stopped.
 */
#include "codec/encode/stretch_matches.h"

namespace zeltra::encode {

namespace {

// The offsets at which a Match's bias grows.
constexpr std::uint32_t kBandStarts[kBandCount] = {0x27F, 0x37FF, 0x10000};
// Lengths looked for beyond a band start.
constexpr std::uint32_t kBandLength = 32;

}  // namespace

std::uint64_t StretchMatches::memory_size(std::uint32_t size, const OptimalSettings& settings) {
    // The tree of all positions comes first in memory, then one per band, the order band_tree
    // relies on.
    const std::uint32_t trees = settings.band_depth != 0 ? 1 + kBandCount : 1;
    return trees * TreeMatchFinder::memory_size(size, settings.window);
}

std::uint32_t StretchMatches::most_per_position(const OptimalSettings& settings) {
    return settings.nice_length + (settings.band_depth != 0 ? kBandCount * kBandLength : 0);
}

TreeMatchFinder StretchMatches::band_tree(const std::uint8_t* input, std::uint32_t size,
                                          const OptimalSettings& settings, void* memory,
                                          std::uint32_t band) {
    const std::uint64_t tree = TreeMatchFinder::memory_size(size, settings.window);
    // With band_depth 0 memory holds just the first tree, so the band trees get null and gather
    // never touches them.
    std::uint8_t* own = settings.band_depth != 0
                            ? static_cast<std::uint8_t*>(memory) + (band + 1) * tree
                            : nullptr;
    return {input, size, settings.window, own};
}

StretchMatches::StretchMatches(const std::uint8_t* input, std::uint32_t size,
                               const OptimalSettings& settings, void* memory)
    : settings_(settings),
      all_(input, size, settings.window, memory),
      band_{band_tree(input, size, settings, memory, 0),
            band_tree(input, size, settings, memory, 1),
            band_tree(input, size, settings, memory, 2)} {}

std::uint32_t StretchMatches::gather(std::uint32_t start, std::uint32_t end,
                                     std::uint32_t capacity, std::uint32_t* match_begin,
                                     std::uint32_t* band_begin, TreeMatch* matches) {
    const std::uint32_t most = most_per_position(settings_);
    std::uint32_t used = 0;
    std::uint32_t p = start;
    // Testing for a position's worst case up front keeps used at or below capacity, so the
    // subtraction cannot wrap. A capacity below most takes no position and returns 0.
    while (p < end && capacity - used >= most) {
        const std::uint32_t i = p - start;
        match_begin[i] = used;
        const bool covered = p < covered_until_;
        if (covered) {
            // Still inserted, so that later positions can match here; its match range stays empty.
            all_.insert(p, settings_.nice_length, settings_.max_depth);
        } else {
            const std::uint32_t found = all_.find_and_insert(p, settings_.nice_length,
                                                             settings_.max_depth, matches + used);
            used += found;
            // The last entry is the longest. With nice_length 64, a match of 300 at position 100
            // leaves 101 to 399 inserted but not searched.
            if (found != 0 && matches[used - 1].length >= settings_.nice_length) {
                covered_until_ = p + matches[used - 1].length;
            }
        }
        band_begin[i] = used;
        if (settings_.band_depth != 0) {
            // The starts ascend, so stopping at the first one beyond p keeps p - kBandStarts[band]
            // from wrapping.
            for (std::uint32_t band = 0; band < kBandCount && p >= kBandStarts[band]; ++band) {
                // Inserting before the search lets a match exactly kBandStarts[band] back be
                // found.
                band_[band].insert(p - kBandStarts[band], kBandLength, settings_.band_depth);
                if (!covered) {
                    used += band_[band].search(p, kBandLength, settings_.band_depth,
                                               matches + used);
                }
            }
        }
        ++p;
    }
    // Closes the last position's range, so match_begin needs one entry more than the positions
    // taken.
    match_begin[p - start] = used;
    return p - start;
}

}  // namespace zeltra::encode

#include "codec/encode/optimal/stretch_matches.h"

namespace zeltra::encode {

namespace {

// Inside a match taken whole of this many bytes or more, the positions join
// the finder without a search, but for the last kSearchedEnd. Their tree
// walks cost the most where the input repeats itself at length, and what
// they would find there a later repeat mostly finds at the match's source;
// not so the bytes where the match ends and new ones follow.
constexpr std::uint32_t kUnsearchedMatchLength = 128;
constexpr std::uint32_t kSearchedEnd = 32;

// A match this long comes from the trees: the positions left unsearched
// still get the nearest match of their two-byte key, which finds most of
// the shorter ones that pay.
constexpr std::uint32_t kTreeMatchLength = 4;
// While sampling, one position in 2 to the power of this is searched.
constexpr std::uint32_t kSampleBits = 1;

}  // namespace

FinderMemory::FinderMemory(void* memory, const OptimalPlan& plan)
    : layout(memory),
      keys(layout.take<std::uint32_t>(kKeyCount + tree_root_count(plan.finder_window))),
      nodes(layout.take<TreeNode>(plan.finder_window)),
      links(layout.take<PrefixLinks>(plan.finder_window)) {}

std::uint32_t StretchMatches::most_per_position(const OptimalSettings& settings) {
    return settings.nice_length + settings.alternative_depth;
}

StretchMatches::StretchMatches(const std::uint8_t* input, const OptimalPlan& plan,
                               const FinderMemory& tables)
    : input_(input),
      size_(plan.prefix + plan.size),
      settings_(plan.settings),
      finder_(input, size_, plan.finder_window, tables.keys, tables.nodes, tables.links,
              kOptimalKeyLength, plan.settings.tree_depth) {}

void StretchMatches::index_prefix(std::uint32_t prefix) {
    for (std::uint32_t p = 0; p < prefix; ++p) finder_.insert(p);
    last_found_ = prefix;
}

// The finder's matches of p up to nice_length; past its key length, the
// nearest longer ones along the same-key links, at most max_depth of them.
std::uint32_t StretchMatches::nearest_matches(std::uint32_t p, StretchMatch* out) {
    const std::uint8_t* here = input_ + p;
    const std::uint32_t left = size_ - p;
    const std::uint32_t nice = settings_.nice_length < left ? settings_.nice_length : left;
    std::uint32_t count = 0;
    for (std::uint32_t m = 0; m < finder_.match_count(); ++m) {
        const FoundMatch found = finder_.matches()[m];
        std::uint32_t length = found.length < nice ? found.length : nice;
        // A match of the whole key may agree further.
        if (length == kOptimalKeyLength) length = agreement(here, input_ + found.position, length, nice);
        out[count++] = {length, p - found.position};
        if (length == nice) break;
        if (found.length < kOptimalKeyLength) continue;
        // So does each position along its links, agreeing in the whole key.
        std::uint32_t link = finder_.links(found.position).key;
        for (std::uint32_t depth = settings_.max_depth; depth != 0 && finder_.holds(link);
             --depth) {
            const std::uint32_t position = link - 1;
            const std::uint32_t longer = agreement(here, input_ + position, kOptimalKeyLength, nice);
            if (longer > out[count - 1].length) {
                out[count++] = {longer, p - position};
                if (longer == nice) break;
            }
            link = finder_.links(position).key;
        }
        break;
    }
    // The longest, when it reached nice_length, as far as the input agrees.
    if (count != 0 && out[count - 1].length == settings_.nice_length) {
        StretchMatch& longest = out[count - 1];
        longest.length = agreement(here, here - longest.offset, longest.length, left);
        covered_until_ = p + longest.length;
        if (longest.length >= kUnsearchedMatchLength) {
            unsearched_until_ = covered_until_ - kSearchedEnd;
        }
    }
    return count;
}

// The positions along the four-byte links beyond the nearest one that agrees
// in four bytes, at most alternative_depth of them. Each may be no cheaper
// than the nearest match of its length, but leaves another last_offset.
std::uint32_t StretchMatches::alternative_matches(std::uint32_t p, StretchMatch* out) {
    const std::uint8_t* here = input_ + p;
    const std::uint32_t left = size_ - p;
    const std::uint32_t nice = settings_.nice_length < left ? settings_.nice_length : left;
    for (std::uint32_t m = 0; m < finder_.match_count(); ++m) {
        const FoundMatch found = finder_.matches()[m];
        if (found.length < kShortPrefixLength) continue;
        std::uint32_t count = 0;
        std::uint32_t link = finder_.links(found.position).short_prefix;
        for (std::uint32_t depth = settings_.alternative_depth; depth != 0 && finder_.holds(link);
             --depth) {
            const std::uint32_t position = link - 1;
            out[count++] = {agreement(here, input_ + position, kShortPrefixLength, nice),
                            p - position};
            link = finder_.links(position).short_prefix;
        }
        return count;
    }
    return 0;
}

void StretchMatches::note_misses(std::uint32_t p, const StretchMatch* found,
                                 std::uint32_t count) {
    for (std::uint32_t m = 0; m < count; ++m) {
        if (found[m].length >= kTreeMatchLength) {
            last_found_ = p;
            sampling_ = false;
            return;
        }
    }
    // The end of a match taken whole counts as a match found.
    const std::uint32_t since = last_found_ > covered_until_ ? last_found_ : covered_until_;
    sampling_ = settings_.misses_before_sampling != 0 && p - since >= settings_.misses_before_sampling;
}

// Whether p is one of the positions searched while sampling: chosen by its
// next four bytes, so that a repeat of them is searched where they were
// inserted and finds them.
bool StretchMatches::sampled(std::uint32_t p) const {
    if (size_ - p < kTreeMatchLength) return true;
    const std::uint8_t* here = input_ + p;
    const std::uint32_t bytes = std::uint32_t{here[0]} | std::uint32_t{here[1]} << 8 |
                                std::uint32_t{here[2]} << 16 | std::uint32_t{here[3]} << 24;
    return (bytes * 0x9E3779B1u) >> (32 - kSampleBits) == 0;
}

std::uint32_t StretchMatches::gather(std::uint32_t start, std::uint32_t end,
                                     std::uint32_t capacity, std::uint32_t* match_begin,
                                     std::uint32_t* alternative_begin, StretchMatch* matches) {
    const std::uint32_t most = most_per_position(settings_);
    std::uint32_t used = 0;
    std::uint32_t p = start;
    while (p < end && capacity - used >= most) {
        const std::uint32_t i = p - start;
        match_begin[i] = used;
        const bool covered = p < covered_until_;
        // The last position has no two-byte key and no match.
        const bool searched =
            p + 1 < size_ && p >= unsearched_until_ && (!sampling_ || sampled(p));
        if (p + 1 < size_) {
            if (searched) {
                finder_.insert(p);
            } else {
                finder_.skip(p, !covered);
            }
            if (!covered) {
                const std::uint32_t count = nearest_matches(p, matches + used);
                if (searched) note_misses(p, matches + used, count);
                used += count;
            }
        }
        alternative_begin[i] = used;
        if (settings_.alternative_depth != 0 && searched && !covered) {
            used += alternative_matches(p, matches + used);
        }
        ++p;
    }
    match_begin[p - start] = used;
    return p - start;
}

}  // namespace zeltra::encode

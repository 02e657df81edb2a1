// The searches that the main loop (block_compressor.h) runs over the match
// finders: the choice over a finder's matches, asked for as the loop needs
// it, and the finder that a window gets.
#pragma once

#include <cstdint>

#include "codec/encode/lazy/choose_match.h"
#include "codec/encode/lazy/match_choice.h"
#include "codec/encode/search/chain_match_finder.h"
#include "codec/encode/search/finder_tables.h"
#include "codec/encode/search/match_finder.h"

namespace zeltra::encode {

// The search of the main loop: the tree finder's matches and the choice
// over them.
class TreeSearch {
public:
    explicit TreeSearch(MatchFinder& finder) : finder_(finder) {}

    void insert(std::uint32_t first, std::uint32_t last) {
        for (std::uint32_t q = first; q <= last; ++q) finder_.insert(q);
    }

    void choose(std::uint32_t s, std::uint32_t limit, std::uint32_t index_width,
                std::uint32_t last_offset, std::uint32_t above, MatchChoice& choice) const {
        const ChoiceFloor floor = choice_floor(finder_.input(), s, limit, last_offset, above);
        if (choose_match(finder_, s, limit, index_width, last_offset, floor, choice)) return;
        choose_match(finder_, s, limit, index_width, last_offset, kEveryChoice, choice);
    }

private:
    MatchFinder& finder_;
};

// The same over a chain finder, which looks for matches only when asked.
template <class ChainFinder>
class ChainSearch {
public:
    explicit ChainSearch(ChainFinder& finder) : finder_(finder) {}

    void insert(std::uint32_t first, std::uint32_t last) { finder_.insert_through(first, last); }

    void choose(std::uint32_t s, std::uint32_t limit, std::uint32_t index_width,
                std::uint32_t last_offset, std::uint32_t above, MatchChoice& choice) {
        const ChoiceFloor floor = choice_floor(finder_.input(), s, limit, last_offset, above);
        finder_.find_matches(floor.shortest);
        if (finder_.match_count() == 0) {
            // Nothing long enough: no choice, and none to look for.
            choice = {0, 0, 0};
            return;
        }
        if (choose_match(finder_, s, limit, index_width, last_offset, floor, choice)) return;
        finder_.find_matches(kEveryChoice.shortest);
        choose_match(finder_, s, limit, index_width, last_offset, kEveryChoice, choice);
    }

private:
    ChainFinder& finder_;
};

// The trees, giving way to chains over the same tables where they grow
// deep. Over the windows of levels 5 and 6 the chains were faster where the
// trees visited 17 to 33 nodes per insertion (1.2 to 2 times on JSON, XML,
// sensor CSV and a sorted text table), and slower where the trees stay
// shallow (5 to 10 nodes: 0.7 to 0.9 times on a shared library, a manual and
// a log). The depth is measured over the second half of the first window;
// once the window is full, the chains take it over or the trees keep it to
// the end. Both give the same matches, so the blocks do not depend on it.
class SwitchingSearch {
public:
    // Trees this deep, in nodes per insertion, give way to chains.
    static constexpr std::uint32_t kDeepTree = 13;

    // Whether the search takes a window: one that the wide chain finder
    // takes with slots, shorter than the input.
    static bool fits(std::uint32_t window, std::uint32_t size) {
        return window < size && WideChainMatchFinder::fits(window, size);
    }

    SwitchingSearch(const FinderTables& tables, const std::uint8_t* input, std::uint32_t size,
                    std::uint32_t window)
        : tables_(tables),
          window_(window),
          trees_(input, size, window, tables.keys, static_cast<TreeNode*>(tables.per_position[0]),
                 static_cast<PrefixLinks*>(tables.per_position[1]), kLazyKeyLength),
          chains_(input, size, window, tables.keys,
                  static_cast<std::uint16_t*>(tables.per_position[0]),
                  static_cast<WideChainMatchFinder::Head*>(tables.per_position[1])),
          tree_search_(trees_),
          chain_search_(chains_) {}

    void insert(std::uint32_t first, std::uint32_t last) {
        if (on_chains_) {
            chain_search_.insert(first, last);
            return;
        }
        tree_search_.insert(first, last);
        if (decided_) return;
        if (measured_from_ == 0 && last >= window_ / 2) {
            measured_from_ = last;
            nodes_before_ = trees_.nodes_visited();
        }
        if (last + 1 >= window_) decide(last);
    }

    // Whether the chains have taken over.
    bool on_chains() const { return on_chains_; }

    void choose(std::uint32_t s, std::uint32_t limit, std::uint32_t index_width,
                std::uint32_t last_offset, std::uint32_t above, MatchChoice& choice) {
        if (on_chains_) {
            chain_search_.choose(s, limit, index_width, last_offset, above, choice);
        } else {
            tree_search_.choose(s, limit, index_width, last_offset, above, choice);
        }
    }

private:
    // With the window full at last: chains over its positions when the
    // trees were deep.
    void decide(std::uint32_t last) {
        decided_ = true;
        const std::uint64_t nodes = trees_.nodes_visited() - nodes_before_;
        if (nodes < std::uint64_t{kDeepTree} * (last - measured_from_)) return;
        clear_finder_tables(window_, tables_);
        // The window's positions: the first of them is before the window's
        // length, so the chains count their window as from position 0.
        chains_.insert_through(last + 1 - window_, last);
        on_chains_ = true;
    }

    const FinderTables& tables_;
    std::uint32_t window_;
    MatchFinder trees_;
    WideChainMatchFinder chains_;
    TreeSearch tree_search_;
    ChainSearch<WideChainMatchFinder> chain_search_;
    std::uint32_t measured_from_ = 0;  // the last insertion before the depth is measured
    std::uint64_t nodes_before_ = 0;
    bool decided_ = false;
    bool on_chains_ = false;
};

}  // namespace zeltra::encode

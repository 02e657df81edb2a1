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

// Trees or chains over the same tables, whichever costs less on the input:
// both give the same matches, so the blocks do not depend on it. Trees cost
// a walk down at every position, chains a walk at every search; which is
// less depends on the data (over the whole of 128 KiB windows, chains were
// 1.2 to 5.6 times faster on JSON, XML, a sorted text table, URLs, texts
// and a file repeated four times, 0.77 to 0.82 times on a shared library
// and a manual, about as fast on a log and a long text). So the first
// quarter of the window is inserted into the trees, which count the nodes
// that an insertion visits over its second half; the second quarter is
// searched along chains, which count the positions that the searches walk.
// The chains keep the rest of the input when they walked fewer positions
// per position than kChainShare sixteenths of the trees' nodes per
// insertion; otherwise the trees take their place again, rebuilt over the
// positions so far.
class SwitchingSearch {
public:
    // The chains' walk per position that ties with the trees' nodes per
    // insertion, in sixteenths.
    static constexpr std::uint64_t kChainShare = 21;

    // Whether the search takes a window: one that the wide chain finder
    // takes with slots, shorter than the input.
    static bool fits(std::uint32_t window, std::uint32_t size) {
        return window < size && WideChainMatchFinder::fits(window, size);
    }

    SwitchingSearch(const FinderTables& tables, const std::uint8_t* input, std::uint32_t size,
                    std::uint32_t window)
        : tables_(tables),
          window_(window),
          sample_(window / 4),
          trees_(make_trees(tables, input, size, window)),
          chains_(input, size, window, tables.keys,
                  static_cast<std::uint16_t*>(tables.per_position[0]),
                  static_cast<WideChainMatchFinder::Head*>(tables.per_position[1])),
          tree_search_(trees_),
          chain_search_(chains_) {}

    void insert(std::uint32_t first, std::uint32_t last) {
        if (stage_ == Stage::kTrees && !trees_measured_ && last + 1 >= sample_) {
            // The trees would measure no insertion of their own (a long
            // match or a dictionary covers their sample): the chains keep
            // the input.
            switch_to_chains(first);
            stage_ = Stage::kDecided;
        }
        if (on_chains_) {
            chain_search_.insert(first, last);
        } else {
            tree_search_.insert(first, last);
        }
        switch (stage_) {
        case Stage::kTrees:
            if (!trees_measured_ && last >= sample_ / 2) {
                trees_measured_ = true;
                measured_from_ = last;
                cost_before_ = trees_.nodes_visited();
            }
            if (last + 1 >= sample_) start_chains(last);
            break;
        case Stage::kChains:
            if (last + 1 >= 2 * sample_ || chains_cost_more(sample_)) decide(last);
            break;
        case Stage::kDecided:
            break;
        }
    }

    // Whether the chains search now.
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
    enum class Stage { kTrees, kChains, kDecided };

    static MatchFinder make_trees(const FinderTables& tables, const std::uint8_t* input,
                                  std::uint32_t size, std::uint32_t window) {
        return MatchFinder(input, size, window, tables.keys,
                           static_cast<TreeNode*>(tables.per_position[0]),
                           static_cast<PrefixLinks*>(tables.per_position[1]), kLazyKeyLength);
    }

    // The chains in place of the trees, over the window's positions before
    // end (its first one is before the window's length, so the chains count
    // their window as from position 0).
    void switch_to_chains(std::uint32_t end) {
        clear_finder_tables(window_, tables_);
        if (end != 0) chains_.insert_through(end > window_ ? end - window_ : 0, end - 1);
        on_chains_ = true;
    }

    // With the first quarter inserted through last, and measured.
    void start_chains(std::uint32_t last) {
        tree_positions_ = last - measured_from_;
        tree_nodes_ = trees_.nodes_visited() - cost_before_;
        switch_to_chains(last + 1);
        stage_ = Stage::kChains;
        measured_from_ = last;
        cost_before_ = chains_.positions_walked();
    }

    // Whether the chains' walks since they took over cost more than the
    // trees' insertions would have over that many positions.
    bool chains_cost_more(std::uint64_t positions) const {
        const std::uint64_t walked = chains_.positions_walked() - cost_before_;
        return 16 * walked * tree_positions_ >= kChainShare * tree_nodes_ * positions;
    }

    // With the second quarter searched through last, or once the chains'
    // walks cost more than the trees would over all of it: the trees again,
    // rebuilt from position 0, when the chains cost more. Positions beyond
    // the window keep the chains.
    void decide(std::uint32_t last) {
        stage_ = Stage::kDecided;
        if (last + 1 > window_) return;
        if (!chains_cost_more(last - measured_from_)) return;
        clear_finder_tables(window_, tables_);
        trees_ = make_trees(tables_, chains_.input(), chains_.size(), window_);
        tree_search_.insert(0, last);
        on_chains_ = false;
    }

    const FinderTables& tables_;
    std::uint32_t window_;
    std::uint32_t sample_;  // a quarter of the window
    MatchFinder trees_;
    WideChainMatchFinder chains_;
    TreeSearch tree_search_;
    ChainSearch<WideChainMatchFinder> chain_search_;
    Stage stage_ = Stage::kTrees;
    bool on_chains_ = false;
    bool trees_measured_ = false;
    // The last insertion before the stage's cost is measured, and the
    // finder's count of its cost then.
    std::uint32_t measured_from_ = 0;
    std::uint64_t cost_before_ = 0;
    // What the trees measured: positions and the nodes their insertions visited.
    std::uint64_t tree_positions_ = 0;
    std::uint64_t tree_nodes_ = 0;
};

}  // namespace zeltra::encode

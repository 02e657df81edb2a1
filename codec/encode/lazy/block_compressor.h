// The lazy compressor of levels 1 to 9 (this folder). zeltra_compress_block
// (compress_block.cpp) obtains the finder's tables and runs the main loop
// below over a search of searches.h: the chain finders, the tree finder, or
// the trees giving way to chains. At each step the search
// gives the choice at a position (choose_match.h): the candidate of greatest
// gain, its cost estimated by match_cost.h. The lazy decision
// (lazy_decision.h) codes it, or one byte in its place when the choice one
// position on is clearly better; literal_range.h picks the literal pair.
// It relies on the match search (search/) and the shared coder
// (token_coding.h), and on nothing of the optimal compressor.
//
// The compressor's main loop: set-up, full steps with lazy matching, tail
// steps for the last bytes, run steps that store stretches that grew as raw
// LiteralBlock runs, and the finish. It is a template on the match search,
// so that tests can run the same loop over a plain reference search.
#pragma once

#include <cstddef>
#include <cstdint>

#include "codec/encode/lazy/lazy_decision.h"
#include "codec/encode/lazy/literal_range.h"
#include "codec/encode/lazy/match_choice.h"
#include "codec/encode/token_coding.h"
#include "codec/format/bit_writer.h"
#include "codec/format/block_format.h"
#include "codec/format/checksum.h"
#include "codec/zeltra.h"

namespace zeltra::encode {


inline constexpr std::uint32_t kLargestWindow = 268435454;
inline constexpr std::uint32_t kSmallestWindow = 1024;
// The literal pair is chosen again once this many bytes were coded, from a
// stretch this long.
inline constexpr std::uint32_t kAnalysisInterval = 1024;
// Makes the first full step after a run step choose the literal pair again.
inline constexpr std::uint32_t kAnalysisDue = kAnalysisInterval + 1;
inline constexpr std::uint32_t kProgressInterval = 96;
// Reaches beyond these need 9 and 10 low offset bits.
inline constexpr std::uint32_t kNineBitReach = 0xC000;
inline constexpr std::uint32_t kTenBitReach = 0x10000;
// Steps whose longest match would be this short or shorter code single bytes.
inline constexpr std::uint32_t kTailMatchLimit = 3;

inline std::uint32_t clamp_window(std::uint32_t window, std::uint32_t size) {
    if (window > kLargestWindow) window = kLargestWindow;
    if (window < kSmallestWindow) window = kSmallestWindow;
    if (window > size) window = size;
    return window;
}

// Everything a run step needs to take back what was written since.
struct Checkpoint {
    std::uint32_t position;
    format::BitWriter::Mark mark;
    CoderState state;
    bool after_run;  // made by a run step, whose LiteralBlock may go on
};

// Search is the match search: search.insert(first, last) adds the positions
// first to last, first being the one after the last one added, and
// search.choose(s, limit, index_width, last_offset, above, choice) writes the
// choice at s, the position added last, to choice: exact when its gain is
// above `above`, otherwise exact or (0, 0, 0).
//
// Positions count from the first byte of input, which may begin with a
// prefix: bytes that a decoder holds before the block's output (a
// dictionary). They are indexed as earlier input and coded by no token;
// the block holds the size - prefix bytes after them.
template <class Search>
class BlockCompressor {
public:
    BlockCompressor(const std::uint8_t* input, std::uint32_t size, std::uint32_t prefix,
                    std::uint8_t* output, std::uint32_t window, Search& search,
                    ProgressCallback progress, const CoderState& initial_state)
        : input_(input),
          size_(size),
          prefix_(prefix),
          output_(output),
          window_(window),
          search_(search),
          progress_(progress),
          writer_(output + kBlockHeaderSize, output + std::size_t{size - prefix} + 4),
          state_(initial_state),
          match_limit_(window - 1) {}

    // Writes the block; returns its length, or 0 when it failed.
    std::uint32_t run(std::uint32_t checksum) {
        // Below 6 bytes of input even the header would not fit the buffer.
        if (coded_size() + 4 < kBlockHeaderSize) return 0;
        format::write_header(output_, coded_size(), checksum);
        write_literal_width_change(writer_, state_.literal_width, state_.literal_base);
        std::uint32_t p = 0;
        if (prefix_ == 0) {
            insert_positions(0, 0);
            code_single_byte(writer_, state_, input_, 0, 0);
            insert_positions(1, 1);
            checkpoint_ = checkpoint_at(1, false);
        } else {
            // The first byte after the prefix is searched like any other:
            // the loop head moves on to it.
            insert_positions(0, prefix_);
            checkpoint_ = checkpoint_at(prefix_, false);
            p = prefix_ - 1;
        }

        bool after_run_step = false;
        for (;;) {
            // Move past the last token and index the positions it covered
            // (its second one was indexed by its own step). A run step has
            // done both already.
            if (!after_run_step) {
                bytes_since_analysis_ += advance_;
                const std::uint32_t previous = p;
                p += advance_;
                insert_positions(previous + 2, previous + advance_);
            }
            after_run_step = false;

            if (p == size_) return finish();
            if (size_ - p < match_limit_) match_limit_ = size_ - p;
            if (match_limit_ <= kTailMatchLimit) {
                // The last bytes: one at a time, without a search.
                pending_valid_ = false;
                code_single_byte(writer_, state_, input_, p, reach_);
                advance_ = 1;
            } else {
                full_step(p);
            }

            // A word that did not fit the buffer fails the call before
            // anything else happens.
            if (writer_.overflowed()) return 0;
            if (!report_progress(p - prefix_)) return 0;
            if (bytes_written() > coded_size()) return 0;
            // Every kLiteralRunLength bytes or more, a stretch that grew is
            // stored raw instead.
            const std::uint32_t next = p + advance_;
            const std::uint32_t stretch = next - checkpoint_.position;
            if (stretch < format::kLiteralRunLength) continue;
            if (bytes_written() - bytes_written_at(checkpoint_) > stretch) {
                p = run_step(p);
                if (writer_.overflowed()) return 0;
                after_run_step = true;
            } else {
                checkpoint_ = checkpoint_at(next, false);
            }
        }
    }

private:
    // Inserts first to last, leaving out positions whose key would need a
    // byte beyond the input.
    void insert_positions(std::uint32_t first, std::uint32_t last) {
        if (last + 1 >= size_) last = size_ - 2;  // run() has at least 6 bytes
        if (first <= last) search_.insert(first, last);
    }

    void full_step(std::uint32_t p) {
        if (bytes_since_analysis_ >= kAnalysisInterval) {
            bytes_since_analysis_ = 0;
            std::uint32_t width = state_.literal_width;
            std::uint8_t base = state_.literal_base;
            const std::uint32_t count =
                match_limit_ < kAnalysisInterval ? match_limit_ : kAnalysisInterval;
            analyze_literal_range(input_ + p, count, base, width);
            if (width != state_.literal_width || base != state_.literal_base) {
                state_.literal_width = width;
                state_.literal_base = base;
                write_literal_width_change(writer_, width, base);
            }
        }

        reach_ = p < window_ ? p : window_;
        if (reach_ > kNineBitReach) {
            const std::uint32_t width = reach_ > kTenBitReach ? 10 : 9;
            if (state_.index_width != width) {
                state_.index_width = width;
                write_index_width_change(writer_, width);
            }
        }

        MatchChoice here;
        if (pending_valid_) {
            here = pending_;
        } else {
            search_.choose(p, match_limit_, state_.index_width, state_.last_offset, 0, here);
        }
        pending_valid_ = false;
        search_.insert(p + 1, p + 1);
        MatchChoice next;
        search_.choose(p + 1, match_limit_ - 1, state_.index_width, state_.last_offset,
                       next_gain_that_counts_above(here), next);
        const LazyDecision decision = decide_lazy(here, next, state_.literal_width);
        if (decision.match_here) {
            code_match(writer_, state_, here.offset, here.length);
            advance_ = here.length;
        } else {
            pending_ = decision.pending;
            pending_valid_ = true;
            code_single_byte(writer_, state_, input_, p, reach_);
            advance_ = 1;
        }
    }

    // Calls progress every kProgressInterval steps; false when it says stop.
    bool report_progress(std::uint32_t p) {
        if (progress_ == nullptr) return true;
        if (++step_count_ < kProgressInterval) return true;
        step_count_ = 0;
        return progress_(p, bytes_written());
    }

    // Takes back everything written since the checkpoint and stores the
    // checkpoint's next kLiteralRunLength bytes raw instead, continuing the
    // LiteralBlock that ends at the checkpoint when there is one. Returns the
    // position after the run.
    std::uint32_t run_step(std::uint32_t p) {
        const std::uint32_t start = checkpoint_.position;
        const std::uint32_t end = start + format::kLiteralRunLength;
        insert_positions(p + 2, end);
        writer_.restore(checkpoint_.mark);
        state_ = checkpoint_.state;
        if (checkpoint_.after_run) {
            writer_.write_bit(1);
        } else {
            write_literal_block_escape(writer_);
        }
        write_literal_run(writer_, input_ + start);
        checkpoint_ = checkpoint_at(end, true);
        pending_valid_ = false;
        bytes_since_analysis_ = kAnalysisDue;
        // Ends the LiteralBlock; a run step back to this checkpoint turns it
        // into the continue bit.
        writer_.write_bit(0);
        return end;
    }

    std::uint32_t finish() {
        if (progress_ != nullptr) progress_(coded_size(), bytes_written());
        write_end_marker(writer_);
        writer_.finish();
        if (writer_.overflowed()) return 0;
        return bytes_written();
    }

    // The bytes the block holds.
    std::uint32_t coded_size() const { return size_ - prefix_; }

    Checkpoint checkpoint_at(std::uint32_t position, bool after_run) const {
        return {position, writer_.mark(), state_, after_run};
    }

    std::uint32_t bytes_written() const {
        return static_cast<std::uint32_t>(writer_.position() - output_);
    }

    std::uint32_t bytes_written_at(const Checkpoint& checkpoint) const {
        return static_cast<std::uint32_t>(checkpoint.mark.position - output_);
    }

    const std::uint8_t* input_;
    std::uint32_t size_;
    std::uint32_t prefix_;
    std::uint8_t* output_;
    std::uint32_t window_;
    Search& search_;
    ProgressCallback progress_;
    format::BitWriter writer_;
    CoderState state_;
    std::uint32_t match_limit_;
    std::uint32_t reach_ = 0;
    std::uint32_t bytes_since_analysis_ = 0;
    std::uint32_t step_count_ = 0;
    std::uint32_t advance_ = 1;
    MatchChoice pending_{0, 0, 0};
    bool pending_valid_ = false;
    Checkpoint checkpoint_{};
};

// Compresses as compress_block does, into output of size - prefix + 4
// bytes, with window already clamped and search made for it: the size bytes
// of input, the first prefix of them indexed but not coded
// (BlockCompressor).
template <class Search>
std::uint32_t compress_with(const std::uint8_t* input, std::uint32_t size, std::uint8_t* output,
                            std::uint32_t window, Search& search, ProgressCallback progress,
                            std::uint32_t no_checksum, std::uint32_t prefix = 0) {
    const std::uint8_t* coded = input + prefix;
    const std::uint32_t coded_size = size - prefix;
    std::uint32_t literal_width = 8;
    std::uint8_t literal_base = 0;
    analyze_literal_range(coded, coded_size < kAnalysisInterval ? coded_size : kAnalysisInterval,
                          literal_base, literal_width);
    const std::uint32_t checksum =
        no_checksum == 1 ? 0 : format::block_checksum(coded, coded_size);
    const CoderState initial_state{literal_width, literal_base, format::kInitialIndexWidth,
                                   format::kInitialLastOffset};
    return BlockCompressor<Search>(input, size, prefix, output, window, search, progress,
                                   initial_state)
        .run(checksum);
}

}  // namespace zeltra::encode

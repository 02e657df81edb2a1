// Levels 10 to 12. The input is taken in stretches: the tree match finder
// gathers every position's matches, the parser finds the cheapest tokens
// with the literal pairs and index widths planned so far, the plans are made
// again for exactly those tokens, and after the last pass the tokens are
// written with the changes the plans call for.
#include "codec/encode/optimal/optimal_compressor.h"

#include <cstddef>

#include "codec/encode/host_memory.h"
#include "codec/encode/optimal/coder_plans.h"
#include "codec/encode/optimal/optimal_bridges.h"
#include "codec/encode/optimal/optimal_parser.h"
#include "codec/encode/optimal/optimal_plan.h"
#include "codec/encode/optimal/parser_memory.h"
#include "codec/encode/optimal/stretch_matches.h"
#include "codec/encode/optimal/token_prices.h"
#include "codec/encode/token_coding.h"
#include "codec/format/bit_writer.h"
#include "codec/format/block_format.h"
#include "codec/format/checksum.h"

namespace zeltra::encode {

namespace {

// Bytes looked at per literal pair of the first pass.
constexpr std::uint32_t kPairWindow = 1024;
// How many bytes back mark_escaped_bytes looks for an equal byte.
constexpr std::uint32_t kNearestByteReach = 14;

class OptimalCompressor {
public:
    OptimalCompressor(const std::uint8_t* input, std::uint8_t* output, const OptimalPlan& plan,
                      StretchMatches& matches, StretchArrays& arrays, ParserArrays& parser)
        : input_(input),
          size_(plan.size),
          prefix_(plan.prefix),
          output_(output),
          settings_(plan.settings),
          matches_(matches),
          a_(arrays),
          parser_(parser),
          capacity_(plan.stretch_capacity),
          match_capacity_(plan.match_capacity),
          writer_(output + kBlockHeaderSize, output + std::size_t{plan.size} + 4),
          state_{8, 0, format::kInitialIndexWidth, format::kInitialLastOffset} {}

    std::uint32_t run(std::uint32_t checksum) {
        format::write_header(output_, size_, checksum);
        matches_.index_prefix(prefix_);
        const std::uint32_t finish = prefix_ + size_;
        std::uint32_t start = prefix_;
        while (start < finish) {
            const std::uint32_t end = finish - start < capacity_ ? finish : start + capacity_;
            const std::uint32_t count = matches_.gather(start, end, match_capacity_,
                                                        a_.match_begin, a_.alternative_begin,
                                                        a_.matches);
            mark_escaped_bytes(start, count);
            const std::uint32_t tokens = parse_stretch(start, count);
            write_tokens(start, tokens);
            if (writer_.overflowed() || bytes_written() > size_) return 0;
            start += count;
        }
        write_end_marker(writer_);
        writer_.finish();
        if (writer_.overflowed() || bytes_written() > size_) return 0;
        return bytes_written();
    }

private:
    // A byte that is 0 or equals one of the 14 before it takes 7 bits: its
    // value's last position tells at once. The 14 bytes before the stretch
    // (of the last stretch or of a dictionary) are taken first.
    void mark_escaped_bytes(std::uint32_t start, std::uint32_t count) {
        const std::uint32_t before = start < kNearestByteReach ? 0 : start - kNearestByteReach;
        for (std::uint32_t p = before; p < start; ++p) last_seen_[input_[p]] = p + 1;
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint32_t p = start + i;
            const std::uint8_t byte = input_[p];
            const std::uint32_t seen = last_seen_[byte];
            a_.escaped[i] = byte == 0 || (seen != 0 && p - (seen - 1) <= kNearestByteReach);
            last_seen_[byte] = p + 1;
        }
    }

    std::uint32_t parse_stretch(std::uint32_t start, std::uint32_t count) {
        guess_literal_prices(start, count);
        // A single pass prices offsets at one guessed width. With a pass to
        // come, the first one prices each offset at the width that suits it
        // (ParseStretch), so that the plan follows the offsets the parse
        // would like rather than the other way round.
        const bool guess_width = settings_.passes == 1;
        if (guess_width) guess_index_width(count);
        ParseStretch stretch{input_,
                             start,
                             count,
                             a_.match_begin,
                             a_.alternative_begin,
                             a_.matches,
                             a_.bridges,
                             a_.byte_price,
                             guess_width ? a_.index_width : nullptr,
                             state_.last_offset,
                             settings_.nice_length,
                             settings_.every_length_up_to};
        if (a_.bridges != nullptr) find_bridges(stretch, settings_.bridge_gap, a_.bridges);
        std::uint32_t tokens = 0;
        for (std::uint32_t pass = 1;; ++pass) {
            std::uint32_t bits = 0;
            // A pass before the last only plans the coder states for the
            // next one: the cheapest path alone serves it nearly as well.
            const std::uint32_t states = pass < settings_.passes ? 1 : settings_.states;
            tokens = parse_optimal(stretch, parser_, states, a_.tokens, &bits);
            plan_coder_states(start, tokens);
            if (pass == settings_.passes) return tokens;
            price_from_plans(start, count);
            stretch.index_width = a_.index_width;
        }
    }

    // First-pass literal prices: each kPairWindow bytes get the pair that
    // fits all their bytes that need a Literal.
    void guess_literal_prices(std::uint32_t start, std::uint32_t count) {
        for (std::uint32_t first = 0; first < count; first += kPairWindow) {
            const std::uint32_t last = count - first < kPairWindow ? count : first + kPairWindow;
            std::uint32_t low = 255;
            std::uint32_t high = 0;
            for (std::uint32_t i = first; i < last; ++i) {
                if (a_.escaped[i]) continue;
                const std::uint32_t byte = input_[start + i];
                if (byte < low) low = byte;
                if (byte > high) high = byte;
            }
            // A literal costs one bit more than its width. Bytes from 60 to 187 span 127 and cost
            // 8 each; a single 188 among them raises the whole window to 9. If all bytes are
            // escaped, low stays above high and this price goes unused.
            const std::uint32_t literal = high >= low && high - low <= 127 ? 8 : 9;
            for (std::uint32_t i = first; i < last; ++i) {
                a_.byte_price[i] =
                    static_cast<std::uint8_t>(a_.escaped[i] ? price::kByteEscape : literal);
            }
        }
    }

    // First-pass index width: the one width that prices the offsets of the
    // longest matches best.
    void guess_index_width(std::uint32_t count) {
        std::uint32_t magnitudes[33] = {};
        for (std::uint32_t i = 0; i < count; ++i) {
            if (a_.match_begin[i] == a_.alternative_begin[i]) continue;
            const std::uint32_t offset = a_.matches[a_.alternative_begin[i] - 1].offset;
            ++magnitudes[32 - __builtin_clz(offset)];
        }
        std::uint32_t best_width = state_.index_width;
        std::uint64_t best_price = ~std::uint64_t{0};
        for (std::uint32_t width = 1; width <= kWidestIndex; ++width) {
            std::uint64_t total = 0;
            for (std::uint32_t bits = 1; bits <= 32; ++bits) {
                // An offset in the middle of those of this many bits.
                const std::uint32_t typical = bits == 1 ? 1 : 3u << (bits - 2);
                total += std::uint64_t{magnitudes[bits]} * price::match_offset(typical, width);
            }
            if (total < best_price) {
                best_price = total;
                best_width = width;
            }
        }
        for (std::uint32_t i = 0; i < count; ++i) {
            a_.index_width[i] = static_cast<std::uint8_t>(best_width);
        }
    }

    // Collects the Literals and the explicit-offset Matches of the tokens
    // and plans their literal pairs and index widths.
    void plan_coder_states(std::uint32_t start, std::uint32_t token_count) {
        literal_count_ = 0;
        match_count_ = 0;
        // A local copy, because state_ must stay at the last written token until write_tokens
        // runs.
        std::uint32_t last_offset = state_.last_offset;
        std::uint32_t i = 0;
        for (std::uint32_t t = 0; t < token_count; ++t) {
            const PathToken token = a_.tokens[t];
            if (token.offset == 0) {
                // An escaped byte is coded without the literal pair, so it is left out and cannot
                // force a change.
                if (!a_.escaped[i]) {
                    a_.literal_bytes[literal_count_] = input_[start + i];
                    a_.literal_positions[literal_count_++] = i;
                }
            } else if (token.offset != kLiteralBlockOffset && token.offset != last_offset) {
                // Short matches move the last offset too, although they carry no index width.
                // Starting from another last offset, matches at 300, 300 and 900, too far to be
                // short, ask for a width at the first and the third; the second is a repeat.
                last_offset = token.offset;
                if (token.offset > price::kShortMatchFarthest ||
                    token.length > price::kShortMatchLongest) {
                    a_.match_offsets[match_count_] = token.offset;
                    a_.match_positions[match_count_++] = i;
                }
            }
            i += token.length;
        }
        // Both plans start from the pair and width now in force in the output, so a change at the
        // first item is paid for as well.
        plan_literal_pairs(a_.literal_bytes, literal_count_, pair_, a_.scratch,
                           a_.literal_pairs);
        plan_index_widths(a_.match_offsets, match_count_, state_.index_width, a_.scratch,
                          a_.match_widths);
    }

    // Prices for the next pass: every position gets the pair and the width
    // of the planned token at or before it.
    void price_from_plans(std::uint32_t start, std::uint32_t count) {
        std::uint32_t t = 0;
        // Positions before the first planned literal take its pair already. Without any literal
        // the pair in force is kept, which may still be kNoPair.
        std::uint32_t pair = literal_count_ != 0 ? a_.literal_pairs[0] : pair_;
        for (std::uint32_t i = 0; i < count; ++i) {
            while (t < literal_count_ && a_.literal_positions[t] <= i) pair = a_.literal_pairs[t++];
            std::uint32_t byte_price = price::kByteEscape;
            if (!a_.escaped[i]) {
                byte_price = literal_price(pair, input_[start + i]);
                // The pair was planned for other bytes and may not reach this one: base 60 ends at
                // 187, so byte 200 is priced at width 8. This also covers kNoPair, and keeps
                // kNoPrice out of the narrow cast below.
                if (byte_price == kNoPrice) byte_price = price::literal(8);
            }
            a_.byte_price[i] = static_cast<std::uint8_t>(byte_price);
        }
        t = 0;
        std::uint32_t width = match_count_ != 0 ? a_.match_widths[0] : state_.index_width;
        for (std::uint32_t i = 0; i < count; ++i) {
            while (t < match_count_ && a_.match_positions[t] <= i) width = a_.match_widths[t++];
            a_.index_width[i] = static_cast<std::uint8_t>(width);
        }
    }

    // Walks the tokens as plan_coder_states did and takes the next planned pair or width wherever
    // that one collected an item. The tests in both must stay the same, or every later token would
    // get a neighbour's plan.
    void write_tokens(std::uint32_t start, std::uint32_t token_count) {
        std::uint32_t literal = 0;
        std::uint32_t match = 0;
        std::uint32_t p = start;
        for (std::uint32_t t = 0; t < token_count; ++t) {
            const PathToken token = a_.tokens[t];
            if (token.offset == 0) {
                // The change goes out first, since it sets the width and base the literal is then
                // coded with.
                if (!a_.escaped[p - start]) change_pair(a_.literal_pairs[literal++]);
                code_single_byte(writer_, state_, input_, p, p);
            } else if (token.offset == kLiteralBlockOffset) {
                write_literal_block_escape(writer_);
                // A bit after each run tells whether another follows: two runs give 1, then 0. The
                // token's length has to be a multiple of the run length, or the last run would
                // read past the token.
                for (std::uint32_t run = 0; run < token.length; run += format::kLiteralRunLength) {
                    write_literal_run(writer_, input_ + p + run);
                    writer_.write_bit(run + format::kLiteralRunLength < token.length ? 1 : 0);
                }
            } else {
                // code_match has not run yet, so last_offset is still the one before this token,
                // as in the planning walk.
                if (token.offset != state_.last_offset &&
                    (token.offset > price::kShortMatchFarthest ||
                     token.length > price::kShortMatchLongest)) {
                    change_index_width(a_.match_widths[match++]);
                }
                code_match(writer_, state_, token.offset, token.length);
            }
            p += token.length;
        }
    }

    // Compares pairs rather than widths and bases: state_ starts with width 8 and base 0, just
    // like kWidthEightPair, but pair_ starts as kNoPair, so the first planned literal writes a
    // change even to width 8.
    void change_pair(std::uint32_t pair) {
        if (pair == pair_) return;
        pair_ = pair;
        state_.literal_width = pair_width(pair);
        state_.literal_base = pair_base(pair);
        write_literal_width_change(writer_, state_.literal_width, state_.literal_base);
    }

    // Unlike the pair, a width is in force from the start, so a plan that keeps the initial width
    // writes nothing.
    void change_index_width(std::uint32_t width) {
        if (width == state_.index_width) return;
        state_.index_width = width;
        write_index_width_change(writer_, width);
    }

    // Includes the header, as it measures from output_ and not from where the writer began.
    std::uint32_t bytes_written() const {
        return static_cast<std::uint32_t>(writer_.position() - output_);
    }

    const std::uint8_t* input_;
    std::uint32_t size_;    // the bytes coded, after the prefix
    std::uint32_t prefix_;  // positions of a dictionary before them
    std::uint8_t* output_;
    OptimalSettings settings_;
    StretchMatches& matches_;
    StretchArrays& a_;
    ParserArrays& parser_;
    std::uint32_t capacity_;
    std::uint32_t match_capacity_;
    format::BitWriter writer_;
    CoderState state_;
    std::uint32_t pair_ = kNoPair;
    std::uint32_t literal_count_ = 0;
    std::uint32_t match_count_ = 0;
    // Per byte value, its last position plus one, 0 for none.
    std::uint32_t last_seen_[256] = {};
};

}  // namespace

std::uint32_t compress_optimal(const std::uint8_t* input, std::uint32_t size,
                               std::uint8_t* output, std::uint32_t level, AllocCallback alloc,
                               FreeCallback free, std::uint32_t no_checksum,
                               std::uint32_t prefix) {
    const std::uint32_t coded_size = size - prefix;
    const OptimalPlan plan = plan_optimal(coded_size, level, prefix);
    // Below 6 bytes of input even the header would not fit the buffer.
    if (plan.finder_bytes == 0 || alloc == nullptr || free == nullptr ||
        coded_size + 4 < kBlockHeaderSize) {
        return 0;
    }
    void* finder_memory = host_alloc_zeroed(alloc, plan.finder_bytes);
    void* parser_memory = finder_memory != nullptr ? alloc(plan.parser_bytes) : nullptr;
    std::uint32_t length = 0;
    if (parser_memory != nullptr) {
        StretchMatches matches(input, plan, FinderMemory(finder_memory, plan));
        ParserMemory work(parser_memory, plan);
        const std::uint32_t checksum =
            no_checksum == 1 ? 0 : format::block_checksum(input + prefix, coded_size);
        length = OptimalCompressor(input, output, plan, matches, work.stretch, work.parser)
                     .run(checksum);
    }
    host_release(free, parser_memory);
    host_release(free, finder_memory);
    return length;
}

}  // namespace zeltra::encode

#include "codec/encode/optimal/optimal_parser.h"

#include "codec/encode/optimal/token_prices.h"
#include "codec/encode/search/match_finder.h"
#include "codec/format/block_format.h"

namespace zeltra::encode {

namespace {

constexpr std::uint32_t kUnreached = 0xFFFFFFFF;
constexpr std::uint32_t kRun = format::kLiteralRunLength;
constexpr std::uint8_t kFromBlock = 0xFF;
// The arrival length of a path that ends in a LiteralBlock.
constexpr std::uint32_t kBlockArrival = 0;
constexpr std::uint32_t kUnplannedWidthMargin = 5;
constexpr std::uint32_t kMostOpenBridges = 32;
// What a RepeatMatch spends where a Match spends its offset part.
constexpr std::uint32_t kRepeatOffsetBits = 4;

// Keeps kStates paths per position, or where that is 0 the states given.
template <std::uint32_t kStates>
class Parser {
public:
    Parser(const ParseStretch& stretch, ParserArrays& arrays, std::uint32_t state_count)
        : s_(stretch), a_(arrays), run_time_states_(state_count) {}

    std::uint32_t run(PathToken* tokens, std::uint32_t* bits) {
        const std::uint32_t n = s_.count;
        // A state not taken holds last_offset 0, which no path has.
        for (std::uint32_t slot = 0; slot < (n + 1) * states(); ++slot) {
            a_.price[slot] = kUnreached;
            a_.last_offset[slot] = 0;
        }
        for (std::uint32_t i = 0; i <= n; ++i) {
            a_.block_price[i] = kUnreached;
            a_.dearest[i] = kUnreached;
            a_.taken[i] = 0;
        }
        a_.price[0] = 0;
        a_.last_offset[0] = s_.last_offset;
        a_.taken[0] = 1;
        if (states() == 1) update_dearest(0);
        for (std::uint32_t i = 0; i < n; ++i) {
            take_literal_block(i);
            if (s_.bridges != nullptr) open_bridges(i);
            if (i >= skip_until_) visit(i);
        }
        take_literal_block(n);
        const std::uint32_t best = cheapest_state(n);
        *bits = a_.price[n * states() + best];
        return trace_back(best, tokens);
    }

private:
    // Keeps the path if it is cheaper than the one with the same last_offset
    // at to, or than the dearest one there.
    void relax(std::uint32_t to, std::uint32_t price, std::uint32_t last_offset,
               std::uint32_t length, std::uint32_t from) {
        if constexpr (kStates == 1) {
            // One path per position: the cheaper one stays.
            if (price >= a_.price[to]) return;
            a_.price[to] = price;
            a_.last_offset[to] = last_offset;
            a_.arrival_length[to] = length;
            a_.from_state[to] = 0;
            return;
        }
        // No dearer than every path there: it would replace none of them.
        if (price >= a_.dearest[to]) return;
        const std::uint32_t first = to * states();
        const std::uint32_t taken = a_.taken[to];
        // The path with the same last_offset, else a state not yet taken,
        // else the dearest. The last_offsets of a position are distinct: one
        // compare per state finds the same one, without a branch to guess.
        std::uint32_t same = states();
        for (std::uint32_t k = 0; k < states(); ++k) {
            same = a_.last_offset[first + k] == last_offset ? k : same;
        }
        const std::uint32_t target =
            first + (same != states() ? same : taken != states() ? taken : a_.dearest_state[to]);
        if (price >= a_.price[target]) return;
        a_.price[target] = price;
        a_.last_offset[target] = last_offset;
        a_.arrival_length[target] = length;
        a_.from_state[target] = static_cast<std::uint8_t>(from);
        // A cheaper path changes the dearest only where it took the last free
        // state or replaced the dearest.
        if (target == first + taken) {
            a_.taken[to] = static_cast<std::uint8_t>(taken + 1);
            if (taken + 1 == states()) update_dearest(to);
        } else if (taken == states() && target == first + a_.dearest_state[to]) {
            update_dearest(to);
        }
    }

    // Once all states are taken: the dearest, the first of equal ones.
    void update_dearest(std::uint32_t i) {
        const std::uint32_t first = i * states();
        std::uint32_t dearest = first;
        for (std::uint32_t slot = first + 1; slot < first + states(); ++slot) {
            if (a_.price[slot] > a_.price[dearest]) dearest = slot;
        }
        a_.dearest[i] = a_.price[dearest];
        a_.dearest_state[i] = static_cast<std::uint8_t>(dearest - first);
    }

    std::uint32_t cheapest_state(std::uint32_t i) const {
        std::uint32_t best = 0;
        for (std::uint32_t k = 1; k < states(); ++k) {
            if (a_.price[i * states() + k] < a_.price[i * states() + best]) best = k;
        }
        return best;
    }

    // The path that ends in a LiteralBlock at i joins the others there;
    // every path into i is known by now.
    void take_literal_block(std::uint32_t i) {
        if (a_.block_price[i] == kUnreached) return;
        relax(i, a_.block_price[i], a_.block_last_offset[i], kBlockArrival, kFromBlock);
    }

    void visit(std::uint32_t i) {
        const std::uint32_t best = cheapest_state(i);
        if (a_.price[i * states() + best] == kUnreached) return;
        const std::uint32_t left = s_.count - i;
        const std::uint32_t cheapest = a_.price[i * states() + best];
        const std::uint32_t width = s_.index_width != nullptr ? s_.index_width[i] : 0;
        for (std::uint32_t k = 0; k < states(); ++k) {
            const std::uint32_t here = a_.price[i * states() + k];
            if (here == kUnreached) continue;
            const std::uint32_t last = a_.last_offset[i * states() + k];
            // A RepeatMatch saves at most the offset part of the Match that
            // would take its place, less its own prefix and class; a path
            // dearer than the cheapest by more is not followed (the short
            // lengths that no Match codes aside, it could not win).
            if (k != best && here - cheapest > offset_bits(last, width) - kRepeatOffsetBits) {
                continue;
            }
            relax(i + 1, here + s_.byte_price[i], last, 1, k);
            if (left >= 2 && last <= s_.start + i) visit_repeat(i, k, last);
        }
        if (left >= kRun) visit_literal_block(i, best);
        // A match sets last_offset to its own offset, so only the cheapest
        // path can start it well.
        visit_matches(i, best);
        visit_bridges(i, best);
    }

    // One more run of a LiteralBlock that ends at i, or a new one.
    void visit_literal_block(std::uint32_t i, std::uint32_t best) {
        const std::uint32_t to = i + kRun;
        std::uint32_t price =
            a_.price[i * states() + best] + price::kLiteralBlockEscape + price::kLiteralRun;
        std::uint32_t last = a_.last_offset[i * states() + best];
        bool continues = false;
        if (a_.block_price[i] != kUnreached && a_.block_price[i] + price::kLiteralRun < price) {
            price = a_.block_price[i] + price::kLiteralRun;
            last = a_.block_last_offset[i];
            continues = true;
        }
        if (price < a_.block_price[to]) {
            a_.block_price[to] = price;
            a_.block_last_offset[to] = last;
            a_.block_continues[to] = continues;
            a_.block_from_state[to] = static_cast<std::uint8_t>(best);
        }
    }

    void visit_repeat(std::uint32_t i, std::uint32_t k, std::uint32_t offset) {
        const std::uint8_t* at = s_.input + s_.start + i;
        const std::uint32_t left = s_.count - i;
        const std::uint32_t cap = left < s_.nice_length ? left : s_.nice_length;
        std::uint32_t length = agreement(at, at - offset, 0, cap);
        if (length < 2) return;
        const std::uint32_t here = a_.price[i * states() + k];
        if (length == s_.nice_length) {
            length = agreement(at, at - offset, length, left);
            take_long(i, k, here + price::repeat_match(length), offset, length);
            return;
        }
        relax_lengths(i, k, here, price::kRepeatMatchPrefix, offset, 0, 2, length, false);
    }

    void visit_matches(std::uint32_t i, std::uint32_t k) {
        const std::uint32_t here = a_.price[i * states() + k];
        const std::uint32_t last = a_.last_offset[i * states() + k];
        const std::uint32_t left = s_.count - i;
        const std::uint32_t width = s_.index_width != nullptr ? s_.index_width[i] : 0;
        std::uint32_t shorter = 1;  // lengths up to this come from nearer offsets
        for (std::uint32_t m = s_.match_begin[i]; m < s_.alternative_begin[i]; ++m) {
            const std::uint32_t offset = s_.matches[m].offset;
            const std::uint32_t length = s_.matches[m].length < left ? s_.matches[m].length : left;
            if (offset == last) {
                // The repeat edges already cover these lengths, cheaper.
                shorter = length;
                continue;
            }
            const std::uint32_t offset_price = offset_bits(offset, width);
            const std::uint32_t bias = format::offset_bias(offset);
            const std::uint32_t shortest = shortest_length(offset, bias);
            // A long match cut by the stretch's end may be left shorter than
            // its band can code; it is then offered at no length at all.
            if (s_.matches[m].length >= s_.nice_length && length >= shortest) {
                take_long(i, k, here + match_price(offset, offset_price, bias, length), offset,
                          length);
                return;
            }
            relax_lengths(i, k, here, offset_price, offset, bias,
                          shorter + 1 > shortest ? shorter + 1 : shortest, length,
                          offset <= price::kShortMatchFarthest);
            shorter = length;
        }
        for (std::uint32_t m = s_.alternative_begin[i]; m < s_.match_begin[i + 1]; ++m) {
            const std::uint32_t offset = s_.matches[m].offset;
            const std::uint32_t length = s_.matches[m].length < left ? s_.matches[m].length : left;
            const std::uint32_t bias = format::offset_bias(offset);
            if (offset == last || length < bias + 2) continue;
            relax(i + length,
                  here + match_price(offset, offset_bits(offset, width), bias, length),
                  offset, length, k);
        }
    }

    // Width 0: no width planned yet; the offset is priced at the width that
    // suits it best, plus a margin for the changes that width would take.
    static std::uint32_t offset_bits(std::uint32_t offset, std::uint32_t width) {
        if (width != 0) return price::match_offset(offset, width);
        // The best width is the offset's bit length or one of the three
        // below it: a narrower one adds more class bits than it saves, a
        // wider one only adds low bits.
        const auto bits = static_cast<std::uint32_t>(32 - __builtin_clz(offset));
        // Width bits - j leaves the offset's top j bits as the class: the
        // offset then takes bits + 4 bits at j = 0 and 2, bits + 5 at j = 1,
        // and at j = 3 bits + 3 when those bits are 100, else bits + 5.
        if (bits > 4) {
            return (offset >> (bits - 3) == 4 ? bits + 3 : bits + 4) + kUnplannedWidthMargin;
        }
        std::uint32_t best = price::match_offset(offset, bits);
        for (std::uint32_t w = 1; w < bits; ++w) {
            const std::uint32_t price = price::match_offset(offset, w);
            if (price < best) best = price;
        }
        return best + kUnplannedWidthMargin;
    }

    // The runs that start at i join those still 2 bytes or more from their
    // ends; when too many are open, the ones opened first go.
    void open_bridges(std::uint32_t i) {
        std::uint32_t kept = 0;
        for (std::uint32_t b = 0; b < open_count_; ++b) {
            if (open_[b].end >= i + 2) open_[kept++] = open_[b];
        }
        open_count_ = kept;
        for (std::uint32_t b = 0; b < kBridgesPerPosition; ++b) {
            const StretchMatch run = s_.bridges[std::uint64_t{i} * kBridgesPerPosition + b];
            if (run.length == 0) continue;
            if (open_count_ == kMostOpenBridges) {
                --open_count_;
                for (std::uint32_t o = 0; o < open_count_; ++o) open_[o] = open_[o + 1];
            }
            open_[open_count_++] = {i + run.length, run.offset};
        }
    }

    // Each open run as one token from i to its end.
    void visit_bridges(std::uint32_t i, std::uint32_t k) {
        const std::uint32_t here = a_.price[i * states() + k];
        const std::uint32_t last = a_.last_offset[i * states() + k];
        const std::uint32_t width = s_.index_width != nullptr ? s_.index_width[i] : 0;
        for (std::uint32_t b = 0; b < open_count_; ++b) {
            const OpenBridge run = open_[b];
            if (run.offset == last) continue;  // the repeat edges cover it
            const std::uint32_t length = run.end - i;
            const std::uint32_t bias = format::offset_bias(run.offset);
            const bool short_match = run.offset <= price::kShortMatchFarthest &&
                                     length <= price::kShortMatchLongest;
            if (!short_match && length < bias + 2) continue;
            relax(run.end,
                  here + match_price(run.offset, offset_bits(run.offset, width), bias, length),
                  run.offset, length, k);
        }
    }

    // The lengths from first to last of a back-reference at offset from i
    // on a path of price here: fixed_bits plus the gamma code of length -
    // bias, or a ShortMatch over the lengths it takes when short_match: the same
    // within each gamma bucket (and over a ShortMatch's lengths). They are
    // relaxed one by one up to every_length_up_to, beyond it only the
    // longest of each bucket, for every shorter one costs the same and
    // reaches less far.
    void relax_lengths(std::uint32_t i, std::uint32_t k, std::uint32_t here,
                       std::uint32_t fixed_bits, std::uint32_t offset, std::uint32_t bias,
                       std::uint32_t first, std::uint32_t last, bool short_match) {
        const std::uint32_t every = s_.every_length_up_to;
        std::uint32_t l = first;
        if (short_match && l <= price::kShortMatchLongest) {
            const std::uint32_t end =
                last < price::kShortMatchLongest ? last : price::kShortMatchLongest;
            const std::uint32_t short_price = here + price::kShortMatch;
            for (; l <= end && l <= every; ++l) relax(i + l, short_price, offset, l, k);
            if (l <= end) relax(i + end, short_price, offset, end, k);
            l = end + 1;
        }
        while (l <= last) {
            const std::uint32_t bucket_end = price::gamma_bucket_end(l - bias) + bias;
            const std::uint32_t end = bucket_end < last ? bucket_end : last;
            const std::uint32_t bucket_price = here + fixed_bits + price::gamma(l - bias);
            for (; l <= end && l <= every; ++l) relax(i + l, bucket_price, offset, l, k);
            if (l <= end) relax(i + end, bucket_price, offset, end, k);
            l = end + 1;
        }
    }

    // A Match codes at least its band's bias plus 2 bytes; a ShortMatch
    // takes the shorter lengths of the nearest band.
    static std::uint32_t shortest_length(std::uint32_t offset, std::uint32_t bias) {
        return offset <= price::kShortMatchFarthest ? 2 : bias + 2;
    }

    static std::uint32_t match_price(std::uint32_t offset, std::uint32_t offset_price,
                                     std::uint32_t bias, std::uint32_t length) {
        if (offset <= price::kShortMatchFarthest && length <= price::kShortMatchLongest) {
            return price::kShortMatch;
        }
        return offset_price + price::gamma(length - bias);
    }

    // A match of nice_length or more is taken whole: the positions it covers
    // start no token of their own.
    void take_long(std::uint32_t i, std::uint32_t k, std::uint32_t price, std::uint32_t offset,
                   std::uint32_t length) {
        relax(i + length, price, offset, length, k);
        if (i + length > skip_until_) skip_until_ = i + length;
    }

    std::uint32_t trace_back(std::uint32_t state, PathToken* tokens) const {
        // Collect the tokens from the end into the back of tokens, then move
        // them to the front.
        std::uint32_t count = 0;
        std::uint32_t i = s_.count;
        PathToken* back = tokens + s_.count;
        while (i > 0) {
            const std::uint32_t slot = i * states() + state;
            // One byte, a back-reference at the path's last_offset, or a
            // LiteralBlock of the runs that lead here.
            PathToken token{a_.arrival_length[slot], a_.last_offset[slot]};
            if (token.length == 1) token.offset = 0;
            if (token.length == kBlockArrival) {
                token.offset = kLiteralBlockOffset;
                std::uint32_t runs = 0;
                bool continues;
                do {
                    continues = a_.block_continues[i] != 0;
                    state = a_.block_from_state[i];
                    i -= kRun;
                    ++runs;
                } while (continues);
                token.length = runs * kRun;
            } else {
                state = a_.from_state[slot];
                i -= token.length;
            }
            *--back = token;
            ++count;
        }
        for (std::uint32_t t = 0; t < count; ++t) tokens[t] = back[t];
        return count;
    }

    // The paths kept per position: a constant for the levels' counts, so
    // that the loops over a position's paths unroll.
    std::uint32_t states() const { return kStates != 0 ? kStates : run_time_states_; }

    const ParseStretch& s_;
    ParserArrays& a_;
    const std::uint32_t run_time_states_;
    std::uint32_t skip_until_ = 0;
    struct OpenBridge {
        std::uint32_t end;
        std::uint32_t offset;
    };
    OpenBridge open_[kMostOpenBridges];
    std::uint32_t open_count_ = 0;
};

}  // namespace

ParserArrays::ParserArrays(WorkMemory& memory, std::uint32_t capacity, std::uint32_t state_count)
    : states(state_count) {
    const std::uint64_t n = std::uint64_t{capacity} + 1;
    price = memory.take<std::uint32_t>(n * states);
    last_offset = memory.take<std::uint32_t>(n * states);
    arrival_length = memory.take<std::uint32_t>(n * states);
    from_state = memory.take<std::uint8_t>(n * states);
    dearest = memory.take<std::uint32_t>(n);
    dearest_state = memory.take<std::uint8_t>(n);
    taken = memory.take<std::uint8_t>(n);
    block_price = memory.take<std::uint32_t>(n);
    block_last_offset = memory.take<std::uint32_t>(n);
    block_continues = memory.take<std::uint8_t>(n);
    block_from_state = memory.take<std::uint8_t>(n);
}

std::uint32_t parse_optimal(const ParseStretch& stretch, ParserArrays& arrays,
                            std::uint32_t states, PathToken* tokens, std::uint32_t* bits) {
    // The levels' state counts; another one is taken at run time.
    switch (states) {
        case 1:
            return Parser<1>(stretch, arrays, states).run(tokens, bits);
        case 2:
            return Parser<2>(stretch, arrays, states).run(tokens, bits);
        case 8:
            return Parser<8>(stretch, arrays, states).run(tokens, bits);
        default:
            return Parser<0>(stretch, arrays, states).run(tokens, bits);
    }
}

}  // namespace zeltra::encode

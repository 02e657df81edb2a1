// The choice over the finder's matches. The walk it reproduces meets its
// candidates nearest first, and the candidates' lengths never fall: each
// candidate is the nearest position before the last one that agrees in at
// least that one's length. So the candidates that raise the length are the
// finder's matches (and, beyond the tree's key length, the positions along
// the same-key links), and between two of them lies a run of candidates of
// one length. Within such a run a length's cost never falls as the offset
// grows, except at the last offset and at the starts of the bands whose
// larger bias can shorten the length's code. Only the first candidate of a
// run, the first one in each band it reaches and the one at the last offset
// can therefore become best; the rest are never looked at.
//
// A choice that only matters when its gain is above some figure needs no
// candidate that cannot get that far: with the lengths that could, the
// finder's matches begin where those of that length do. The candidates
// before them are passed over, which changes nothing but where the walk
// stops at a long run of the previous byte; there, and where the first
// length kept depends on the one passed over, the choice is left undecided.
#include "codec/encode/lazy/choose_match.h"

#include "codec/encode/lazy/match_cost.h"
#include "codec/encode/search/chain_match_finder.h"

namespace zeltra::encode {

namespace {

// A kept run of the previous byte this long is taken without looking further.
constexpr std::uint32_t kLongRunLength = 65;
// The offsets from which a larger band bias can shorten a length's code.
constexpr std::uint32_t kBandStarts[] = {639, 14335, 65536};
constexpr std::uint32_t kBandCount = 3;
constexpr std::uint32_t kNoBandEnd = 0xFFFFFFFF;
// An offset that no candidate has: its cost is never a RepeatMatch's.
constexpr std::uint32_t kNoLastOffset = 0;

// The longest length a candidate can get when candidates must agree in at
// least minimum bytes: agreements grow four bytes at a time from minimum
// while below limit - 4, so growth ends at the first of minimum,
// minimum + 4, ... that reaches limit - 4.
std::uint32_t length_ceiling(std::uint32_t minimum, std::uint32_t limit) {
    if (limit < 4 || minimum >= limit - 4) return minimum;
    return minimum + (limit - 4 - minimum + 3) / 4 * 4;
}

// The first of a finder's matches that is at least shortest long: the
// chain finder has found no shorter ones.
std::uint32_t first_at_least(const MatchFinder& finder, std::uint32_t shortest) {
    std::uint32_t index = 0;
    while (index < finder.match_count() && finder.matches()[index].length < shortest) ++index;
    return index;
}

template <bool kWide>
std::uint32_t first_at_least(const BasicChainMatchFinder<kWide>& /*finder*/,
                             std::uint32_t /*shortest*/) {
    return 0;
}

// Finder is MatchFinder or a chain finder: all give the same matches and
// the same links.
template <class Finder>
class Choice {
public:
    Choice(const Finder& finder, std::uint32_t s, std::uint32_t limit,
           std::uint32_t index_width, std::uint32_t last_offset, const ChoiceFloor& floor)
        : finder_(finder),
          input_(finder.input()),
          here_(finder.input() + s),
          s_(s),
          limit_(limit),
          index_width_(index_width),
          last_offset_(last_offset),
          lowest_(s >= finder.window() ? s - finder.window() + 1 : 0),
          above_(floor.above),
          shortest_(floor.shortest),
          best_{0, 0, floor.above} {}

    // Whether the choice is decided; the choice is best().
    bool run() {
        const std::uint32_t count = finder_.match_count();
        const FoundMatch* matches = finder_.matches();
        std::uint32_t index = first_at_least(finder_, shortest_);
        if (index == count) return true;
        std::uint32_t position = matches[index].position;
        std::uint32_t length;
        if (shortest_ <= 2) {
            length = length_of(matches[index], length_ceiling(2, limit_));
        } else {
            // Growth by four bytes at a time stops where the lengths passed
            // over say, from limit - 4 on.
            if (limit_ < 4 || matches[index].length >= limit_ - 4) return false;
            length = length_of(matches[index], limit_ - 4);
            if (length == limit_ - 4) return false;
        }
        for (;;) {
            if (consider(position, length)) return !undecided_;
            // The next candidate that raises the length, as a link. Lengths
            // grow while below limit - 4; a match that ends before that and
            // before the key's length needs no ceiling.
            std::uint32_t next = kNoLink;
            std::uint32_t next_length = 0;
            if (limit_ >= 4 && length < limit_ - 4) {
                if (length < finder_.key_length()) {
                    while (index < count && matches[index].length <= length) ++index;
                    if (index < count) {
                        next = matches[index].position + 1;
                        next_length = matches[index].length;
                        if (next_length >= finder_.key_length() || next_length >= limit_ - 4) {
                            next_length =
                                length_of(matches[index], length_ceiling(length, limit_));
                        }
                    }
                } else {
                    const std::uint32_t ceiling = length_ceiling(length, limit_);
                    next = nearest_longer_of_same_key(position, length);
                    if (next != kNoLink) {
                        next_length = agreement(here_, input_ + (next - 1), length + 1, ceiling);
                    }
                }
            }
            // The run of equal lengths lies from first down to floor.
            const std::uint32_t floor = next != kNoLink ? next : lowest_;
            consider_run(position, floor, length);
            if (next == kNoLink) return true;
            position = next - 1;
            length = next_length;
        }
    }

    MatchChoice best() const {
        return {best_.offset, best_.length, best_.length != 0 ? best_.gain : 0};
    }

private:
    // A match's agreement, exact up to ceiling.
    std::uint32_t length_of(const FoundMatch& match, std::uint32_t ceiling) const {
        if (match.length >= ceiling) return ceiling;
        if (match.length < finder_.key_length()) return match.length;
        return agreement(here_, input_ + match.position, finder_.key_length(), ceiling);
    }

    // Whether position agrees with s in length bytes, known of which do.
    bool agrees(std::uint32_t position, std::uint32_t known, std::uint32_t length) const {
        const std::uint8_t* there = input_ + position;
        if (there[length - 1] != here_[length - 1]) return false;
        return known + 1 >= length || agreement(here_, there, known, length - 1) == length - 1;
    }

    // Keeps the candidate when its gain is greater than the best one's;
    // true when that ends the walk, or when it is unknown whether it does.
    bool consider(std::uint32_t position, std::uint32_t length) {
        const std::uint32_t offset = s_ - position;
        const bool long_run = offset == 1 && length >= kLongRunLength;
        const std::uint32_t value = 8 * length + 1;
        const std::uint32_t cost = estimate_match_cost(offset, length, index_width_, last_offset_);
        if (value <= cost || value - cost <= best_.gain) {
            // Whether a walk over every candidate keeps it and stops there
            // depends on those passed over.
            if (long_run && best_.length == 0 && above_ != 0) undecided_ = true;
            return undecided_;
        }
        best_ = {offset, length, value - cost};
        return long_run;
    }

    // Whether a Match of length at offset, or farther in the same band,
    // could have a gain above gain.
    bool could_gain(std::uint32_t offset, std::uint32_t length, std::uint32_t gain) const {
        const std::uint32_t value = 8 * length + 1;
        const std::uint32_t cost = estimate_match_cost(offset, length, index_width_, kNoLastOffset);
        return value > cost && value - cost > gain;
    }

    // The nearest position before position (which agrees with s in length
    // at least the key's length) that agrees in length + 1, as a link.
    std::uint32_t nearest_longer_of_same_key(std::uint32_t position, std::uint32_t length) const {
        std::uint32_t link = finder_.next_key(position);
        while (finder_.holds(link)) {
            if (agrees(link - 1, finder_.key_length(), length + 1)) return link;
            link = finder_.next_key(link - 1);
        }
        return kNoLink;
    }

    // Considers the candidates behind first down to floor that agree in
    // length bytes and can become best, nearest first.
    void consider_run(std::uint32_t first, std::uint32_t floor, std::uint32_t length) {
        const std::uint32_t gain = best_.gain;
        std::uint32_t candidates[kBandCount + 1];
        std::uint32_t count = 0;
        for (std::uint32_t band = 0; band < kBandCount; ++band) {
            const std::uint32_t start = kBandStarts[band];
            if (s_ < start || s_ - start < floor) break;
            if (s_ - start >= first) continue;  // first is in this band already
            const std::uint32_t end = band + 1 < kBandCount ? kBandStarts[band + 1] : kNoBandEnd;
            const std::uint32_t link = first_in_band(first, floor, length, start, end, gain);
            if (link != kNoLink) candidates[count++] = link - 1;
        }
        // The last offset's candidate, in its place among the others.
        if (last_offset_ <= s_) {
            const std::uint32_t position = s_ - last_offset_;
            if (position >= floor && position < first && agrees(position, 0, length)) {
                std::uint32_t at = 0;
                while (at < count && candidates[at] > position) ++at;
                if (at == count || candidates[at] != position) {
                    for (std::uint32_t i = count; i > at; --i) candidates[i] = candidates[i - 1];
                    candidates[at] = position;
                    ++count;
                }
            }
        }
        for (std::uint32_t i = 0; i < count; ++i) consider(candidates[i], length);
    }

    // The nearest position behind first, down to floor, at an offset from
    // start to below end, that agrees in length bytes and whose Match could
    // have a gain above gain; as a link.
    std::uint32_t first_in_band(std::uint32_t first, std::uint32_t floor, std::uint32_t length,
                                std::uint32_t start, std::uint32_t end, std::uint32_t gain) const {
        if (!could_gain(start, length, gain)) return kNoLink;
        // Below 4 bytes a band start never costs less than first did: the
        // length cannot be expressed there, or its code is no shorter and
        // the offset class no smaller. So the test above has passed over it.
        if (length < kShortPrefixLength) return kNoLink;
        const bool long_prefix = length >= finder_.key_length();
        const std::uint32_t known = long_prefix ? finder_.key_length() : kShortPrefixLength;
        std::uint32_t position = first;
        for (;;) {
            const std::uint32_t link =
                long_prefix ? finder_.next_key(position) : finder_.next_short_prefix(position);
            if (!finder_.holds(link) || link - 1 < floor) return kNoLink;
            position = link - 1;
            const std::uint32_t offset = s_ - position;
            if (offset < start) continue;
            if (offset >= end || !could_gain(offset, length, gain)) return kNoLink;
            if (agrees(position, known, length)) return link;
        }
    }

    const Finder& finder_;
    const std::uint8_t* input_;
    const std::uint8_t* here_;
    std::uint32_t s_;
    std::uint32_t limit_;
    std::uint32_t index_width_;
    std::uint32_t last_offset_;
    std::uint32_t lowest_;  // the oldest position in the window
    std::uint32_t above_;
    std::uint32_t shortest_;
    MatchChoice best_;  // its gain is above_ while no candidate was kept
    bool undecided_ = false;
};

}  // namespace

std::uint32_t shortest_repeat_gaining(std::uint32_t gain) {
    // 8 * length + 1 - (gamma_code_bits(length) - 1) for lengths below 64,
    // where a RepeatMatch costs at most 9.
    const auto best_gain = [](std::uint32_t length) {
        return 8 * length + 2 - format::gamma_code_bits(length);
    };
    if (gain / 8 >= kLongestFloor) return kLongestFloor;
    // No length below gain / 8 gains more than 8 * length + 1 <= gain.
    std::uint32_t length = gain / 8 < 2 ? 2 : gain / 8;
    while (length < kLongestFloor && best_gain(length) <= gain) ++length;
    return length;
}

namespace {

template <class Finder>
bool choose_over(const Finder& finder, std::uint32_t s, std::uint32_t limit,
                 std::uint32_t index_width, std::uint32_t last_offset, const ChoiceFloor& floor,
                 MatchChoice& choice) {
    Choice<Finder> search(finder, s, limit, index_width, last_offset, floor);
    const bool decided = search.run();
    choice = search.best();
    return decided;
}

}  // namespace

bool choose_match(const MatchFinder& finder, std::uint32_t s, std::uint32_t limit,
                  std::uint32_t index_width, std::uint32_t last_offset, const ChoiceFloor& floor,
                  MatchChoice& choice) {
    return choose_over(finder, s, limit, index_width, last_offset, floor, choice);
}

bool choose_match(const ChainMatchFinder& finder, std::uint32_t s, std::uint32_t limit,
                  std::uint32_t index_width, std::uint32_t last_offset, const ChoiceFloor& floor,
                  MatchChoice& choice) {
    return choose_over(finder, s, limit, index_width, last_offset, floor, choice);
}

bool choose_match(const WideChainMatchFinder& finder, std::uint32_t s, std::uint32_t limit,
                  std::uint32_t index_width, std::uint32_t last_offset, const ChoiceFloor& floor,
                  MatchChoice& choice) {
    return choose_over(finder, s, limit, index_width, last_offset, floor, choice);
}

}  // namespace zeltra::encode

/*
 * Builds test inputs from one seeded generator: make_sample picks an append function, which grows
 * the buffer to exactly the end it is given. append_mixed calls the others in turn on the same
 * buffer. They all draw from the same Random, so adding, dropping or reordering a draw changes the
 * bytes after it for a given seed.
 */
#include "support/encode_samples.h"

#include <string>

namespace zeltra::test {

namespace {

// xorshift32: fixed output everywhere, unlike the standard distributions.
class Random {
public:
    // The multiplier is odd, so different seeds give different states. Adding 1 starts seed 0 at
    // state 1; from state 0 the shifts would yield 0 forever.
    explicit Random(std::uint32_t seed) : state_(seed * 2654435761u + 1) {}

    std::uint32_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    // A number from 0 to bound - 1.
    std::uint32_t below(std::uint32_t bound) { return next() % bound; }
    std::uint8_t byte() { return static_cast<std::uint8_t>(next() >> 24); }

private:
    std::uint32_t state_;
};

void append_text(std::vector<std::uint8_t>& out, std::size_t end, Random& random) {
    static const char* const kWords[] = {
        "the",   "of",     "and",    "a",     "to",   "in",      "is",    "you",
        "that",  "it",     "he",     "was",   "for",  "on",      "are",   "as",
        "with",  "his",    "they",   "block", "word", "compress", "codec", "window",
        "match", "length", "offset", "Queen", "said", "Alice",   "very",  "little"};
    while (out.size() < end) {
        const std::string word = kWords[random.below(32)];
        out.insert(out.end(), word.begin(), word.end());
        const std::uint32_t gap = random.below(16);
        out.push_back(gap == 0 ? '\n' : gap == 1 ? ',' : gap == 2 ? '.' : ' ');
    }
    // The last word may run past end. With 3 bytes of room, "window" and its separator add 7, and
    // 4 are cut off here.
    out.resize(end);
}

void append_runs(std::vector<std::uint8_t>& out, std::size_t end, Random& random) {
    while (out.size() < end) {
        const std::uint8_t value = random.below(4) == 0 ? 0 : random.byte();
        // The inner draw picks the scale: about half the runs are 1 to 8 bytes long, the rest 1 to
        // 400.
        const std::uint32_t length = 1 + random.below(random.below(2) == 0 ? 8 : 400);
        out.insert(out.end(), length, value);
    }
    out.resize(end);
}

void append_periodic(std::vector<std::uint8_t>& out, std::size_t end, Random& random) {
    // The period is 2 to 41 bytes.
    std::vector<std::uint8_t> pattern(2 + random.below(40));
    for (auto& b : pattern) b = random.byte();
    for (std::size_t i = 0; out.size() < end; ++i) {
        // About once in 500 bytes one pattern byte is replaced, and the change stays for later
        // repeats. The right side of an assignment is evaluated first since C++17, so the new byte
        // is drawn before its place.
        if (random.below(500) == 0) pattern[random.below(pattern.size())] = random.byte();
        out.push_back(pattern[i % pattern.size()]);
    }
}

void append_noise(std::vector<std::uint8_t>& out, std::size_t end, Random& random) {
    while (out.size() < end) out.push_back(random.byte());
}

void append_mixed(std::vector<std::uint8_t>& out, std::size_t end, Random& random) {
    while (out.size() < end) {
        // A stretch is 64 to 3063 bytes long, unless end cuts the last one short.
        const std::size_t stretch_end = out.size() + 64 + random.below(3000);
        const std::size_t stop = stretch_end < end ? stretch_end : end;
        switch (random.below(5)) {
            case 0: append_text(out, stop, random); break;
            case 1: append_runs(out, stop, random); break;
            case 2: append_periodic(out, stop, random); break;
            case 3: append_noise(out, stop, random); break;
            default:
                // An earlier stretch again, from up to 200000 bytes back.
                if (out.size() < 16) {
                    append_noise(out, stop, random);
                    break;
                }
                // The distance back is at least 1 and stays inside the buffer: with 100 bytes
                // present the draw is 0 to 98, so from lies between 1 and 99.
                const std::size_t from = out.size() - 1 - random.below(
                    static_cast<std::uint32_t>(out.size() < 200000 ? out.size() - 1 : 200000));
                // The source may overlap what is being appended. From the last byte, distance 1,
                // the loop reads its own output and repeats that byte through the stretch.
                for (std::size_t i = from; out.size() < stop; ++i) {
                    const std::uint8_t repeated = out[i];
                    out.push_back(repeated);
                }
                break;
        }
    }
}

}  // namespace

const char* sample_name(SampleKind kind) {
    switch (kind) {
        case SampleKind::kText: return "text";
        case SampleKind::kRuns: return "runs";
        case SampleKind::kPeriodic: return "periodic";
        case SampleKind::kMixed: return "mixed";
        case SampleKind::kNoise: return "noise";
    }
    // Reached only by a value outside the enumeration. Without a default case, compilers can warn
    // when a new kind is not handled above.
    return "?";
}

std::vector<std::uint8_t> make_sample(SampleKind kind, std::uint32_t size, std::uint32_t seed) {
    Random random(seed);
    std::vector<std::uint8_t> out;
    out.reserve(size);
    switch (kind) {
        case SampleKind::kText: append_text(out, size, random); break;
        case SampleKind::kRuns: append_runs(out, size, random); break;
        case SampleKind::kPeriodic: append_periodic(out, size, random); break;
        case SampleKind::kMixed: append_mixed(out, size, random); break;
        case SampleKind::kNoise: append_noise(out, size, random); break;
    }
    return out;
}

}  // namespace zeltra::test

/*
 * Prices a set of samples in bits as if each were coded alone against a candidate dictionary,
 * without writing a stream. The dictionary is copied to the front of a window and indexed once in
 * hash chains; each priced sample is then placed behind it, the table heads are reset to the
 * dictionary's, and a greedy parse adds up token prices. Window, heads and chains are shared by
 * successive calls, so one object cannot run two estimates at once. Headers, width changes and the
 * end marker are not priced.
 */
#include "codec/dictionary/coded_size_estimate.h"

#include <cstring>

#include "codec/encode/optimal/token_prices.h"
#include "codec/format/block_format.h"

namespace zeltra::dictionary {

namespace {

constexpr std::uint32_t kKeyLength = 4;
// Candidates looked at per position: enough to rank dictionaries.
constexpr std::uint32_t kChainDepth = 32;
// The 4-bit code k of a NearByte means offset k - 1, and k = 1 is the ZeroByte, so k = 2 to 15
// reach back 1 to 14 bytes.
constexpr std::uint32_t kNearBytes = 14;
// The estimate keeps the index width a block starts with.
constexpr std::uint32_t kIndexWidth = format::kInitialIndexWidth;

// About one slot per position of the window, 2^10 to 2^16 of them.
std::uint32_t window_key_bits(std::uint32_t window) {
    std::uint32_t bits = 10;
    while (bits < 16 && (1u << bits) < window) ++bits;
    return bits;
}

// A Literal of width 7 for the bytes below 0x80 (text), else of width 8.
std::uint32_t literal_bits(std::uint8_t byte) { return byte < 0x80 ? 8 : 9; }

// The token that copies length bytes from offset back, or 0 when no token
// of the format can.
std::uint32_t copy_bits(std::uint32_t offset, std::uint32_t length, std::uint32_t last_offset) {
    if (offset == last_offset) return encode::price::repeat_match(length);
    if (offset <= encode::price::kShortMatchFarthest && length <= encode::price::kShortMatchLongest) {
        return encode::price::kShortMatch;
    }
    // A gamma value is at least 2, so a match cannot be shorter than bias + 2: at offset 0x3000
    // the bias is 1 and a copy of 2 bytes returns 0.
    const std::uint32_t bias = format::offset_bias(offset);
    if (length < bias + 2) return 0;
    return encode::price::match_offset(offset, kIndexWidth) + encode::price::gamma(length - bias);
}

}  // namespace

// Members are initialised in the order the class declares them, so capacity_ must come before
// key_bits_, and both before the tables sized from them. A capacity of 40960 gives 16 key bits,
// hence 65536 slots per head table.
CodedSizeEstimate::CodedSizeEstimate(encode::WorkMemory& memory,
                                     std::uint32_t dictionary_capacity,
                                     std::uint32_t largest_sample)
    : capacity_(dictionary_capacity + largest_sample),
      key_bits_(window_key_bits(capacity_)),
      head_(memory.take<std::uint32_t>(1u << key_bits_)),
      dictionary_head_(memory.take<std::uint32_t>(1u << key_bits_)),
      chain_(memory.take<std::uint32_t>(capacity_)),
      window_(memory.take<std::uint8_t>(capacity_)) {}

std::uint32_t CodedSizeEstimate::key_at(const std::uint8_t* p) const {
    return (format::load_le32(p) * 2654435761u) >> (32 - key_bits_);
}

// The dictionary and any one priced sample must fit in capacity_ together, which is not checked
// here. stride must not be 0; with 4, samples 0, 4, 8 and so on are priced.
std::uint64_t CodedSizeEstimate::bits(const DictionaryView& dictionary,
                                      const SampleSet& samples, std::uint32_t stride) {
    std::memcpy(window_, dictionary.bytes, dictionary.size);
    std::memset(dictionary_head_, 0, sizeof(std::uint32_t) << key_bits_);
    for (std::uint32_t i = 0; i + kKeyLength <= dictionary.size; ++i) {
        const std::uint32_t key = key_at(window_ + i);
        // Links hold position + 1, so that 0 can end a chain and position 0 can still be found.
        chain_[i] = dictionary_head_[key];
        dictionary_head_[key] = i + 1;
    }
    std::uint64_t total = 0;
    const std::uint8_t* sample = samples.bytes;
    for (std::uint32_t s = 0; s < samples.count; ++s) {
        const std::uint32_t size = samples.sizes[s];
        if (s % stride == 0) {
            std::memcpy(window_ + dictionary.size, sample, size);
            // Restoring the heads drops the previous sample's positions. The dictionary's links
            // need no restoring, since a sample writes chain_ only from dictionary.size up.
            std::memcpy(head_, dictionary_head_, sizeof(std::uint32_t) << key_bits_);
            total += sample_bits(dictionary, s, dictionary.size + size);
        }
        sample += size;
    }
    return total;
}

// Codes the window's bytes from the dictionary's end to end greedily: at
// each position the copy that saves the most bits against Literals, else
// the one-byte token.
std::uint64_t CodedSizeEstimate::sample_bits(const DictionaryView& dictionary,
                                             std::uint32_t sample, std::uint32_t end) {
    const std::uint32_t start = dictionary.size;
    std::uint64_t total = 0;
    std::uint32_t last_offset = format::kInitialLastOffset;
    std::uint32_t indexed = start;  // positions below are in the chains
    std::uint32_t position = start;
    while (position < end) {
        // Catches up on the positions the last token covered. Stopping short of position keeps
        // every candidate's offset at 1 or more.
        for (; indexed < position && indexed + kKeyLength <= end; ++indexed) {
            const std::uint32_t key = key_at(window_ + indexed);
            chain_[indexed] = head_[key];
            head_[key] = indexed + 1;
        }
        std::int64_t best_gain = 0;
        std::uint32_t best_bits = 0;
        std::uint32_t best_length = 0;
        std::uint32_t best_offset = 0;
        const auto consider = [&](std::uint32_t from) {
            // Without this, a sample that supplied dictionary bytes would be matched against its
            // own copy and look too cheap. Only the source of the first copied byte is tested.
            if (from < start && dictionary.source[from] == sample) return;
            std::uint32_t length = 0;
            std::uint32_t literals = 0;
            while (position + length < end && window_[from + length] == window_[position + length]) {
                literals += literal_bits(window_[position + length]);
                ++length;
            }
            if (length < 2) return;
            const std::uint32_t bits = copy_bits(position - from, length, last_offset);
            const std::int64_t gain = std::int64_t{literals} - bits;
            // A price of 0 means no token fits, and would otherwise show the largest gain. On ties
            // the earlier candidate stays: the repeated offset first, then the nearest.
            if (bits != 0 && gain > best_gain) {
                best_gain = gain;
                best_bits = bits;
                best_length = length;
                best_offset = position - from;
            }
        };
        if (last_offset <= position) consider(position - last_offset);
        if (position + kKeyLength <= end) {
            std::uint32_t candidate = head_[key_at(window_ + position)];
            for (std::uint32_t depth = 0; candidate != 0 && depth < kChainDepth; ++depth) {
                consider(candidate - 1);
                candidate = chain_[candidate - 1];
            }
        }
        if (best_length != 0) {
            const std::uint32_t from = position - best_offset;
            if (from < start && dictionary.saved != nullptr) {
                // The whole gain is credited to the first byte copied, and added to what earlier
                // samples and calls left there.
                dictionary.saved[from] += static_cast<std::uint64_t>(best_gain);
            }
            total += best_bits;
            last_offset = best_offset;
            position += best_length;
            continue;
        }
        const std::uint8_t byte = window_[position];
        std::uint32_t bits = byte == 0 ? encode::price::kByteEscape : literal_bits(byte);
        for (std::uint32_t back = 1; back <= kNearBytes && back <= position; ++back) {
            if (window_[position - back] == byte) bits = encode::price::kByteEscape;
        }
        total += bits;
        ++position;
    }
    return total;
}

}  // namespace zeltra::dictionary

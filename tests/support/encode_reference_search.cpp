/*
 * Keeps the last W positions in a ring of W + 1 slots, threaded by one doubly linked chain per
 * two-byte key, and picks a match by pricing the candidates of a chain one after another.
 * compress_reference hands this search to encode::compress_with in a ReferenceSearch, which owns
 * the tables. Positions have to be inserted in ascending order, since both eviction and the
 * newest-first chains rest on it.
 */
#include "support/encode_reference_search.h"

#include "codec/encode/lazy/block_compressor.h"
#include "codec/format/block_format.h"

namespace zeltra::reference {

void index_insert(MatchIndex& index, const std::uint8_t* input, std::uint32_t q) {
    const std::uint32_t slot = index.cursor;
    index.valid[slot] = 1;

    std::uint32_t following = slot + 1;
    if (following == index.slot_count) following = 0;
    if (index.valid[following] != 0) {
        // The following slot holds the oldest position, always the last node
        // of its chain: unlink it from both ends.
        index.valid[following] = 0;
        const MatchNode& oldest = index.ring[following];
        // The head names the evicted node only when that node was alone in its chain. Otherwise a
        // newer node exists, and cutting its older link ends the chain there.
        if (index.head[oldest.head_slot] == following + 1) index.head[oldest.head_slot] = kNoNode;
        if (oldest.newer != kNoNode) index.node(oldest.newer).older = kNoNode;
    }
    index.cursor = following;

    const std::uint32_t key = key_at(input, q);
    // Read after the eviction, which may just have emptied this very chain; an earlier read could
    // link the new node to the evicted slot.
    const std::uint32_t previous_head = index.head[key];
    MatchNode& node = index.ring[slot];
    node.position = q;
    node.older = previous_head;
    node.newer = kNoNode;
    node.head_slot = key;
    if (previous_head != kNoNode) index.node(previous_head).newer = slot + 1;
    index.head[key] = slot + 1;
}

namespace {

// A kept run of the previous byte this long is taken without looking further.
constexpr std::uint32_t kLongRunLength = 65;

// The cost estimate as the token formats give it, one case after another.
std::uint32_t match_cost(std::uint32_t offset, std::uint32_t length, std::uint32_t index_width,
                         std::uint32_t last_offset) {
    // Tested first, so a length of 4 at the last offset 100 is priced as a repeat and not at the 9
    // bits of the next case.
    if (offset == last_offset) return format::gamma_code_bits(length) - 1;
    if (offset <= 127 && length <= 5) return 9;
    const std::uint32_t bias = format::offset_bias(offset);
    // The length is coded less the bias. Below bias + 2 the huge cost rules the candidate out, and
    // the unsigned subtraction, which could wrap, is not made.
    const std::uint32_t length_bits =
        length >= bias + 2 ? format::gamma_code_bits(length - bias) : 0xFFFFF;
    return 10 + format::gamma_code_bits((offset >> index_width) + 3) + length_bits;
}

}  // namespace

MatchChoice choose_match(const MatchIndex& index, const std::uint8_t* input, std::uint32_t s,
                         std::uint32_t limit, std::uint32_t index_width,
                         std::uint32_t last_offset) {
    MatchChoice best{0, 0, 0};
    std::uint32_t min_length = 2;
    std::uint32_t after = kNoNode;
    for (;;) {
        const Candidate candidate = find_next_candidate(index, input, s, min_length, limit, after);
        if (candidate.node == kNoNode) break;
        const std::uint32_t value = 8 * candidate.length + 1;
        const std::uint32_t cost =
            match_cost(candidate.offset, candidate.length, index_width, last_offset);
        // The first test guards the unsigned difference, which would wrap to a huge gain. Length 4
        // at offset 100, not the last offset, has value 33 and cost 9, so its gain is 24.
        if (value > cost && value - cost > best.gain) {
            best = {candidate.offset, candidate.length, value - cost};
            if (candidate.offset == 1 && candidate.length >= kLongRunLength) break;
        }
        // Raised even when the candidate was not kept, so a longer but costlier match still shuts
        // out shorter ones behind it.
        min_length = candidate.length;
        after = candidate.node;
    }
    return best;
}

ReferenceSearch::ReferenceSearch(const std::uint8_t* input, std::uint32_t window)
    : input_(input), head_(kKeyCount), ring_(window + 1), valid_(window + 1) {
    // These pointers stay good because the vectors are never resized after construction.
    index_.head = head_.data();
    index_.ring = ring_.data();
    index_.valid = valid_.data();
    index_.slot_count = window + 1;
}

std::vector<std::uint8_t> compress_reference(const std::vector<std::uint8_t>& input,
                                             std::uint32_t window, std::uint32_t no_checksum) {
    const auto size = static_cast<std::uint32_t>(input.size());
    if (size == 0) return {};
    // Clamped before the search is built, so that the ring is sized for the same window
    // compress_with is given.
    window = encode::clamp_window(window, size);
    ReferenceSearch search(input.data(), window);
    std::vector<std::uint8_t> block(get_needed_buffer_size(size));
    const std::uint32_t length = encode::compress_with(input.data(), size, block.data(), window,
                                                       search, nullptr, no_checksum);
    block.resize(length);
    return block;
}

}  // namespace zeltra::reference

// zeltra_token_census DICT FILE...: where the bits of small messages go when
// each is compressed on its own at level 12 with the dictionary DICT, as
// `zeltra -12 --compact -D DICT` codes it. The tokens of every block are
// sorted into matches that reach into the dictionary, matches within the
// message, one-byte tokens and the rest (width changes, end marks, padding
// to whole words); one line per kind gives the count, the bytes they code
// and the bytes they take (rounded), and a last one the bytes of all blocks
// without their headers, exactly as the compact frames hold them: the
// frame's own fields are the rest.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "codec/encode/optimal/token_prices.h"
#include "codec/format/block_format.h"
#include "codec/zeltra.h"
#include "support/encode_token_trace.h"

namespace {

using zeltra::test::Token;
using zeltra::test::TokenKind;
namespace price = zeltra::encode::price;

constexpr int kLevel = 12;

struct Tally {
    std::uint64_t count = 0;
    std::uint64_t bytes = 0;  // the message bytes they code
    std::uint64_t bits = 0;   // the bits they take
};

struct Census {
    Tally dictionary;  // Matches and RepeatMatches that reach before the message
    Tally message;     // those within it, ShortMatches included
    Tally single;      // Literals, ZeroBytes and NearBytes
    Tally other;       // width changes, the EndMarker and the padding
    std::uint64_t payload = 0;  // the blocks' bytes after their headers
};

bool read_file(const char* path, std::vector<std::uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// The token's bits with the widths the tokens before it set.
std::uint32_t token_bits(const Token& token, std::uint32_t literal_width,
                         std::uint32_t index_width) {
    switch (token.kind) {
        case TokenKind::kLiteralWidthChange: return price::literal_width_change(token.first);
        case TokenKind::kIndexWidthChange: return price::index_width_change(token.first);
        case TokenKind::kLiteral: return price::literal(literal_width);
        case TokenKind::kZeroByte:
        case TokenKind::kNearByte: return price::kByteEscape;
        case TokenKind::kLiteralBlock:
            return price::kLiteralBlockEscape +
                   token.first / zeltra::format::kLiteralRunLength * price::kLiteralRun;
        case TokenKind::kRepeatMatch: return price::repeat_match(token.second);
        case TokenKind::kShortMatch: return price::kShortMatch;
        case TokenKind::kMatch:
            return price::match_offset(token.first, index_width) +
                   price::gamma(token.second - zeltra::format::offset_bias(token.first));
        case TokenKind::kEndMarker: return price::kEndMarker;
    }
    return 0;
}

void count_block(const std::vector<std::uint8_t>& block, Census& census) {
    std::uint32_t literal_width = 8;
    std::uint32_t index_width = zeltra::format::kInitialIndexWidth;
    std::uint64_t bits = 0;
    for (const Token& token : zeltra::test::trace_tokens(block)) {
        const std::uint32_t size = token_bits(token, literal_width, index_width);
        bits += size;
        if (token.kind == TokenKind::kLiteralWidthChange) literal_width = token.first;
        if (token.kind == TokenKind::kIndexWidthChange) index_width = token.first;
        Tally* tally = &census.other;
        std::uint32_t length = 0;
        if (zeltra::test::is_single_byte(token) || token.kind == TokenKind::kLiteralBlock) {
            tally = &census.single;
            length = token.kind == TokenKind::kLiteralBlock ? token.first : 1;
        } else if (token.kind == TokenKind::kRepeatMatch || token.kind == TokenKind::kShortMatch ||
                   token.kind == TokenKind::kMatch) {
            tally = token.first > token.position ? &census.dictionary : &census.message;
            length = token.second;
        }
        ++tally->count;
        tally->bytes += length;
        tally->bits += size;
    }
    const std::uint64_t stream_bits = 8 * (block.size() - zeltra::kBlockHeaderSize);
    census.other.bits += stream_bits - bits;
    census.payload += stream_bits / 8;
}

void print(const char* kind, const Tally& tally) {
    std::printf("%s: %llu tokens, %llu bytes coded, %llu bytes taken\n", kind,
                static_cast<unsigned long long>(tally.count),
                static_cast<unsigned long long>(tally.bytes),
                static_cast<unsigned long long>((tally.bits + 4) / 8));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s DICT FILE...\n", argv[0]);
        return 2;
    }
    std::vector<std::uint8_t> dictionary;
    if (!read_file(argv[1], dictionary)) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
        return 1;
    }
    Census census;
    std::vector<std::uint8_t> message;
    std::vector<std::uint8_t> block;
    for (int i = 2; i < argc; ++i) {
        if (!read_file(argv[i], message)) {
            std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[i]);
            return 1;
        }
        const auto size = static_cast<std::uint32_t>(message.size());
        block.resize(zeltra_get_needed_buffer_size(size));
        const std::uint32_t length =
            zeltra_compress_level_dict(message.data(), size, block.data(), kLevel,
                                       dictionary.data(),
                                       static_cast<std::uint32_t>(dictionary.size()));
        // A message that does not get smaller is stored raw: all its bytes
        // count as single ones.
        if (length == 0) {
            census.single.bytes += size;
            census.single.bits += 8 * std::uint64_t{size};
            census.payload += size;
            continue;
        }
        block.resize(length);
        count_block(block, census);
    }
    print("matches into the dictionary", census.dictionary);
    print("matches within the message", census.message);
    print("literals and one-byte copies", census.single);
    print("width changes, end marks, padding", census.other);
    std::printf("payload: %llu bytes\n", static_cast<unsigned long long>(census.payload));
    return 0;
}

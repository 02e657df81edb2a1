/*
 * Walks a block's bit stream as a decoder would, but records each token instead of producing
 * output. The literal width and base, the index width and the last offset are carried from token
 * to token, because later tokens are read by them; one missed update would misread the rest of the
 * block. The position advances by the input bytes each token covers, and describe turns the result
 * into text.
 */
#include "support/encode_token_trace.h"

#include "codec/format/bit_reader.h"
#include "codec/format/block_format.h"
#include "codec/zeltra.h"

namespace zeltra::test {

namespace {

using Reader = format::BitReader<format::CheckedWords>;

// The count sits in a different field by kind: first for a LiteralBlock, second for the matches.
// Width changes and the EndMarker cover no input and give 0.
std::uint32_t length_of(const Token& token) {
    switch (token.kind) {
        case TokenKind::kLiteral:
        case TokenKind::kZeroByte:
        case TokenKind::kNearByte: return 1;
        case TokenKind::kLiteralBlock: return token.first;
        case TokenKind::kRepeatMatch:
        case TokenKind::kShortMatch:
        case TokenKind::kMatch: return token.second;
        default: return 0;
    }
}

}  // namespace

std::vector<Token> trace_tokens(const std::vector<std::uint8_t>& block) {
    std::vector<Token> tokens;
    // A block shorter than its header gives an empty trace; otherwise the header is skipped
    // unread.
    if (block.size() < kBlockHeaderSize) return tokens;
    Reader in(format::CheckedWords(block.data() + kBlockHeaderSize, block.data() + block.size()));
    std::uint32_t literal_width = 8;
    std::uint32_t literal_base = 0;
    std::uint32_t index_width = format::kInitialIndexWidth;
    std::uint32_t last_offset = format::kInitialLastOffset;
    std::uint32_t position = 0;
    bool too_wide = false;
    while (!in.overrun() && !too_wide) {
        // Stays an EndMarker only if no branch below replaces it: three 0 prefix bits, a zero
        // offset and a zero code, twelve 0 bits in all.
        Token token{TokenKind::kEndMarker, position, 0, 0};
        if (in.read(1) == 1) {
            const std::uint32_t value = in.read(literal_width);
            // The sum wraps at 256: at width 7 with base 200, a value of 100 is byte 44.
            token = {TokenKind::kLiteral, position, (value + literal_base) & 0xFF, 0};
        } else if (in.read(1) == 1) {
            const std::uint32_t value = in.read_gamma(too_wide);
            if (value == 2) {
                token = {TokenKind::kRepeatMatch, position, last_offset, in.read_gamma(too_wide)};
            } else {
                // A gamma value of 2 marks a repeat, so the offset's high part is coded plus 3. At
                // index width 5, offset 100 comes as 6 and then the low bits 4.
                const std::uint32_t offset = in.read_below(value - 3, index_width);
                const std::uint32_t length = in.read_gamma(too_wide) + format::offset_bias(offset);
                token = {TokenKind::kMatch, position, offset, length};
                last_offset = offset;
            }
        } else if (in.read(1) == 1) {
            // Code 0 leads to the rarer tokens, 1 is a zero byte, and 2 to 15 name a byte 1 to 14
            // back.
            const std::uint32_t code = in.read(4);
            if (code == 1) {
                token.kind = TokenKind::kZeroByte;
            } else if (code > 1) {
                token = {TokenKind::kNearByte, position, code - 1, 0};
            } else if (in.read(1) == 1) {
                token.kind = TokenKind::kLiteralBlock;
                do {
                    // The carried bytes are read only to move past them; the trace keeps their
                    // count.
                    for (std::uint32_t i = 0; i < format::kLiteralRunLength; ++i) in.read(8);
                    token.first += format::kLiteralRunLength;
                } while (in.read(1) == 1 && !in.overrun());
            } else {
                literal_width = 7 + in.read(1);
                // Only width 7 is followed by a base. Going back to width 8 clears it, so that
                // literals are whole bytes again.
                literal_base = literal_width == 7 ? in.read(8) : 0;
                token = {TokenKind::kLiteralWidthChange, position, literal_width, literal_base};
            }
        } else {
            const std::uint32_t offset = in.read(7);
            const std::uint32_t code = in.read(2);
            if (offset != 0) {
                // The two code bits give lengths 2 to 5. The offset also becomes the one a
                // following RepeatMatch uses.
                token = {TokenKind::kShortMatch, position, offset, code + 2};
                last_offset = offset;
            } else if (code != 0) {
                // Codes 1, 2 and 3 read the new width from 4, 5 or 6 bits.
                index_width = in.read(code + 3);
                token = {TokenKind::kIndexWidthChange, position, index_width, 0};
            }
        }
        // Tested before the token is stored, since one read partly past the end would hold values
        // that are not in the block.
        if (in.overrun()) break;
        tokens.push_back(token);
        if (token.kind == TokenKind::kEndMarker) break;
        position += length_of(token);
    }
    return tokens;
}

// The position is left out, so equal tokens read the same wherever they start.
std::string describe(const Token& token) {
    const std::string first = std::to_string(token.first);
    const std::string both = first + " " + std::to_string(token.second);
    switch (token.kind) {
        case TokenKind::kLiteralWidthChange: return "LiteralWidthChange " + both;
        case TokenKind::kIndexWidthChange: return "IndexWidthChange " + first;
        case TokenKind::kLiteral: return "Literal " + first;
        case TokenKind::kZeroByte: return "ZeroByte";
        case TokenKind::kNearByte: return "NearByte " + first;
        case TokenKind::kLiteralBlock: return "LiteralBlock " + first;
        case TokenKind::kRepeatMatch: return "RepeatMatch " + both;
        case TokenKind::kShortMatch: return "ShortMatch " + both;
        case TokenKind::kMatch: return "Match " + both;
        case TokenKind::kEndMarker: return "EndMarker";
    }
    return "?";
}

std::vector<std::string> describe(const std::vector<Token>& tokens) {
    std::vector<std::string> lines;
    for (const Token& token : tokens) lines.push_back(describe(token));
    return lines;
}

bool is_single_byte(const Token& token) {
    return token.kind == TokenKind::kLiteral || token.kind == TokenKind::kZeroByte ||
           token.kind == TokenKind::kNearByte;
}

}  // namespace zeltra::test

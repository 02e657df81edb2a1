// Lists the tokens of a block with the input position each one starts at,
// for tests that look at what the compressor chose rather than at what a
// decoder makes of it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zeltra::test {

enum class TokenKind {
    kLiteralWidthChange,  // first: width, second: base
    kIndexWidthChange,    // first: width
    kLiteral,             // first: the byte
    kZeroByte,
    kNearByte,      // first: distance back
    kLiteralBlock,  // first: bytes carried
    kRepeatMatch,   // first: offset, second: length
    kShortMatch,    // first: offset, second: length
    kMatch,         // first: offset, second: length
    kEndMarker,
};

struct Token {
    TokenKind kind;
    std::uint32_t position;
    std::uint32_t first;
    std::uint32_t second;
};

// The tokens of a block up to its EndMarker; a trace that runs past the
// block ends without one.
std::vector<Token> trace_tokens(const std::vector<std::uint8_t>& block);

// "Literal 97", "RepeatMatch 1 18", "ZeroByte": the kind and its values.
std::string describe(const Token& token);
std::vector<std::string> describe(const std::vector<Token>& tokens);

// Whether the token codes one byte (Literal, ZeroByte, NearByte).
bool is_single_byte(const Token& token);

}  // namespace zeltra::test

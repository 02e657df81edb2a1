// The input of a compression with a dictionary: the dictionary's last bytes
// that a match can reach, then the input, in one buffer from the caller's
// alloc. The compressors take it as one run of positions whose first
// `prefix` are indexed as earlier input and coded by no token.
#pragma once

#include <cstdint>

#include "codec/zeltra.h"

namespace zeltra::encode {

struct JoinedInput {
    std::uint8_t* bytes;   // prefix + size bytes; null when alloc had none
    std::uint32_t prefix;  // the dictionary's bytes at their start
    std::uint32_t size;    // prefix + the input's bytes
};

// The dictionary bytes worth keeping in front of size input bytes: the last
// `reach` at most (the compressor's window), and no more than leave every
// position a 32-bit number.
std::uint32_t dictionary_prefix(std::uint32_t dict_size, std::uint32_t size, std::uint32_t reach);

// The last prefix bytes of the dictionary (dict_size >= prefix), then the
// size bytes of input, in prefix + size bytes from alloc.
JoinedInput join_dictionary(AllocCallback alloc, const std::uint8_t* input, std::uint32_t size,
                            const std::uint8_t* dict, std::uint32_t dict_size,
                            std::uint32_t prefix);

}  // namespace zeltra::encode

#pragma once

#include <cstdint>

#include "codec/encode/match_choice.h"
#include "codec/encode/match_index.h"

namespace zeltra::encode {

// The candidate of greatest gain (8 bits per byte plus one, less its
// estimated cost) in the chain of key(s), at most limit bytes long; the
// nearest wins a tie. Each candidate must agree in at least as many bytes as
// the one before it. The walk stops early once a kept candidate at offset 1
// reaches 65 bytes. Reads the index and the input only.
MatchChoice choose_match(const MatchIndex& index, const std::uint8_t* input, std::uint32_t s,
                         std::uint32_t limit, std::uint32_t index_width,
                         std::uint32_t last_offset);

}  // namespace zeltra::encode

// The match index's three tables, obtained from and returned to the caller's
// callbacks. The tables are used as arrays of 32-bit fields, so the callback
// must return memory aligned as malloc's is.
#pragma once

#include <cstdint>

#include "codec/encode/match_index.h"
#include "codec/zeltra.h"

namespace zeltra::encode {

// Asks for the head table, the node ring and the valid flags of a window of
// window positions, in that order, stopping at the first that fails. Returns
// whether all three were obtained; index holds whatever was.
bool obtain_index_tables(AllocCallback alloc, std::uint32_t window, MatchIndex& index);

// Returns the tables index holds: head table, valid flags, node ring.
void release_index_tables(FreeCallback free, MatchIndex& index);

}  // namespace zeltra::encode

// The match finders' three tables, obtained from and returned to the
// caller's callbacks. They are used as arrays of 32-bit fields (16-bit ones
// by the chain finder), so the callback must return memory aligned as
// malloc's is.
#pragma once

#include <cstdint>

#include "codec/encode/search/match_finder.h"
#include "codec/zeltra.h"

namespace zeltra::encode {

struct FinderTables {
    // kKeyCount + tree_root_count(window) entries. The roots take more than
    // half a byte per window position, room for the wide chain finder's
    // link bits.
    std::uint32_t* keys;
    // Two tables of 8 bytes per window position: for the tree finder its
    // TreeNodes and PrefixLinks, for the chain finders their two-byte links
    // (half of the first) and heads (at most the second).
    void* per_position[2];
};

// Asks for the key table (262144 bytes and the tree roots, at most one
// byte per window position), then the two tables of 8 bytes per window
// position, zero-filled, stopping at the first that fails. Returns whether
// all were obtained; tables holds whatever was.
bool obtain_finder_tables(AllocCallback alloc, std::uint32_t window, FinderTables& tables);

// Fills all three tables with zero again, as obtained, for a finder that
// takes over from another one.
void clear_finder_tables(std::uint32_t window, const FinderTables& tables);

// Returns the tables that tables holds, in the order obtained.
void release_finder_tables(FreeCallback free, FinderTables& tables);

}  // namespace zeltra::encode

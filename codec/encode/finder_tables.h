// The match finder's two tables, obtained from and returned to the caller's
// callbacks. They are used as arrays of 32-bit fields, so the callback must
// return memory aligned as malloc's is.
#pragma once

#include <cstdint>

#include "codec/encode/match_finder.h"
#include "codec/zeltra.h"

namespace zeltra::encode {

struct FinderTables {
    std::uint32_t* roots;  // kKeyCount entries
    TreeNode* nodes;       // one per window position
};

// Asks for the root table (262144 bytes), then the nodes of a window of
// window positions (16 bytes each), zero-filled, stopping at the first that
// fails. Returns whether both were obtained; tables holds whatever was.
bool obtain_finder_tables(AllocCallback alloc, std::uint32_t window, FinderTables& tables);

// Returns the tables that tables holds, roots first.
void release_finder_tables(FreeCallback free, FinderTables& tables);

}  // namespace zeltra::encode

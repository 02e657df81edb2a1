/*
 * Obtains and returns the match finders' tables; a failed obtain frees nothing, so the caller must
 * still release them.
 */
#include "codec/encode/search/finder_tables.h"

#include "codec/encode/host_memory.h"

namespace zeltra::encode {

bool obtain_finder_tables(AllocCallback alloc, std::uint32_t window, FinderTables& tables) {
    // Tables not reached before a failure stay null.
    tables = FinderTables{};
    tables.keys = static_cast<std::uint32_t*>(host_alloc_zeroed(
        alloc, (kKeyCount + tree_root_count(window)) * std::uint32_t{sizeof(std::uint32_t)}));
    if (tables.keys == nullptr) return false;
    for (void*& table : tables.per_position) {
        // The product is 32 bits wide, so window must stay below 2^29.
        table = host_alloc_zeroed(alloc, window * std::uint32_t{8});
        if (table == nullptr) return false;
    }
    return true;
}

void release_finder_tables(FreeCallback free, FinderTables& tables) {
    host_release(free, tables.keys);
    for (void* table : tables.per_position) host_release(free, table);
    // Leaves no pointer to released memory behind.
    tables = FinderTables{};
}

}  // namespace zeltra::encode

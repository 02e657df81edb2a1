/*
 * Sizes, obtains, clears and releases the match finders' tables. Sizes are not stored but worked
 * out again from the window, so clearing needs the window the tables were obtained with.
 */
#include "codec/encode/search/finder_tables.h"

#include <cstring>

#include "codec/encode/host_memory.h"

namespace zeltra::encode {

namespace {

std::uint32_t key_table_bytes(std::uint32_t window) {
    // A window of 65536 has 16384 roots, which gives (65536 + 16384) * 4 = 327680 bytes.
    return (kKeyCount + tree_root_count(window)) * std::uint32_t{sizeof(std::uint32_t)};
}

std::uint32_t per_position_bytes(std::uint32_t window) { return window * std::uint32_t{8}; }

}  // namespace

bool obtain_finder_tables(AllocCallback alloc, std::uint32_t window, FinderTables& tables) {
    // Nulls every pointer first, so that after an early return release_finder_tables reads null,
    // not an indeterminate value, for tables never reached.
    tables = FinderTables{};
    tables.keys = static_cast<std::uint32_t*>(host_alloc_zeroed(alloc, key_table_bytes(window)));
    if (tables.keys == nullptr) return false;
    for (void*& table : tables.per_position) {
        table = host_alloc_zeroed(alloc, per_position_bytes(window));
        if (table == nullptr) return false;
    }
    return true;
}

void clear_finder_tables(std::uint32_t window, const FinderTables& tables) {
    // All three tables must have been obtained, as memset may not be given null.
    std::memset(tables.keys, 0, key_table_bytes(window));
    for (void* table : tables.per_position) std::memset(table, 0, per_position_bytes(window));
}

void release_finder_tables(FreeCallback free, FinderTables& tables) {
    host_release(free, tables.keys);
    for (void* table : tables.per_position) host_release(free, table);
    // Leaves no pointer to released memory behind in the caller's struct.
    tables = FinderTables{};
}

}  // namespace zeltra::encode

/*
 * Obtains the tree match finder's three tables through the host's callback, stopping at the first
 * failure, and gives them back; a failed obtain releases nothing itself, so release_finder_tables
 * must follow it too.
 */
#include "codec/encode/finder_tables.h"

#include "codec/encode/host_memory.h"

namespace zeltra::encode {

bool obtain_finder_tables(AllocCallback alloc, std::uint32_t window, FinderTables& tables) {
    tables = FinderTables{};
    // One allocation has room for both the key entries and the window's tree roots.
    tables.keys = static_cast<std::uint32_t*>(host_alloc_zeroed(
        alloc, (kKeyCount + tree_root_count(window)) * std::uint32_t{sizeof(std::uint32_t)}));
    if (tables.keys == nullptr) return false;
    tables.nodes = static_cast<TreeNode*>(
        host_alloc_zeroed(alloc, window * std::uint32_t{sizeof(TreeNode)}));
    if (tables.nodes == nullptr) return false;
    tables.links = static_cast<PrefixLinks*>(
        host_alloc_zeroed(alloc, window * std::uint32_t{sizeof(PrefixLinks)}));
    return tables.links != nullptr;
}

void release_finder_tables(FreeCallback free, FinderTables& tables) {
    host_release(free, tables.keys);
    host_release(free, tables.nodes);
    host_release(free, tables.links);
    tables = FinderTables{};
}

}  // namespace zeltra::encode

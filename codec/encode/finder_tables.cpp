#include "codec/encode/finder_tables.h"

#include "codec/encode/host_memory.h"

namespace zeltra::encode {

bool obtain_finder_tables(AllocCallback alloc, std::uint32_t window, FinderTables& tables) {
    tables = FinderTables{};
    tables.roots = static_cast<std::uint32_t*>(
        host_alloc_zeroed(alloc, kKeyCount * std::uint32_t{sizeof(std::uint32_t)}));
    if (tables.roots == nullptr) return false;
    tables.nodes = static_cast<TreeNode*>(
        host_alloc_zeroed(alloc, window * std::uint32_t{sizeof(TreeNode)}));
    return tables.nodes != nullptr;
}

void release_finder_tables(FreeCallback free, FinderTables& tables) {
    host_release(free, tables.roots);
    host_release(free, tables.nodes);
    tables = FinderTables{};
}

}  // namespace zeltra::encode

#include "codec/dictionary/sample_set.h"

#include <algorithm>

namespace zeltra::dictionary {

std::uint32_t SampleSet::sample_at(std::uint32_t position) const {
    // The last sample that begins at or before position; of empty samples
    // that begin there too, the one that holds it.
    return static_cast<std::uint32_t>(std::upper_bound(starts, starts + count, position) - starts) - 1;
}

}  // namespace zeltra::dictionary

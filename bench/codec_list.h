// The codecs a run measures, in the order of the tables.
#pragma once

#include <string>
#include <vector>

#include "bench/codec.h"

namespace bench {

struct CodecList {
    Codecs codecs;
    std::vector<std::string> missing_peers;  // peers this program was built without
};

// ZELTRA at the given levels, then the peers this program was built with.
CodecList make_codec_list(const std::vector<int>& zeltra_levels);

}  // namespace bench

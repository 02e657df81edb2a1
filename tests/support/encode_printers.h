// How test failures show the compressor's values.
#pragma once

#include <ostream>

#include "codec/encode/lazy/match_choice.h"

namespace zeltra::encode {

inline void PrintTo(const MatchChoice& choice, std::ostream* out) {
    *out << "(" << choice.offset << ", " << choice.length << ", " << choice.gain << ")";
}

}  // namespace zeltra::encode

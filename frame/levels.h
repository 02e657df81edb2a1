// Compression levels: the range the codec's compress_level takes, and the
// tool's default.
#pragma once

#include "codec/zeltra.h"

namespace zeltra::frame {

inline constexpr int kMinLevel = ZELTRA_MIN_LEVEL;
inline constexpr int kMaxLevel = ZELTRA_MAX_LEVEL;
inline constexpr int kDefaultLevel = 6;

inline bool is_valid_level(int level) { return level >= kMinLevel && level <= kMaxLevel; }

}  // namespace zeltra::frame

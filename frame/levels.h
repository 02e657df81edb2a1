// Compression levels: the one place that knows their range and what each
// asks of the compressor.
#pragma once

#include <cstdint>

namespace zeltra::frame {

inline constexpr int kMinLevel = 1;
inline constexpr int kMaxLevel = 9;
inline constexpr int kDefaultLevel = 6;

inline bool is_valid_level(int level) { return level >= kMinLevel && level <= kMaxLevel; }

// Level 1 searches 4 KiB back, each further level twice as far (1 MiB at 9).
inline std::uint32_t window_for_level(int level) { return 4096u << (level - 1); }

}  // namespace zeltra::frame

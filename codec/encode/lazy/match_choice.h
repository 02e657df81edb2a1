#pragma once

#include <cstdint>

namespace zeltra::encode {

// A back-reference and the bits it is estimated to save; all 0 when none.
struct MatchChoice {
    std::uint32_t offset;
    std::uint32_t length;
    std::uint32_t gain;
};

inline bool operator==(const MatchChoice& a, const MatchChoice& b) {
    return a.offset == b.offset && a.length == b.length && a.gain == b.gain;
}

}  // namespace zeltra::encode

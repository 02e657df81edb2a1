// The check every block of levels 10 to 12 passes before it is handed out:
// the bounded decoder, which trusts nothing in the block, must give back the
// input exactly. Compressing at these levels costs far more than decoding,
// so the check costs little (see docs) and turns a fault of the optimal
// parser into a fallback instead of lost data.
#pragma once

#include <cstdint>

#include "codec/zeltra.h"

namespace zeltra::encode {

// Whether block, length bytes, decodes to the size bytes of input, with the
// dict_size bytes of dict (none when 0) before its output. The output goes
// to size bytes from alloc, given back to free before the call returns;
// false when alloc has none.
bool block_decodes_to(const std::uint8_t* block, std::uint32_t length,
                      const std::uint8_t* input, std::uint32_t size, AllocCallback alloc,
                      FreeCallback free, const std::uint8_t* dict = nullptr,
                      std::uint32_t dict_size = 0);

// Called when a block failed the check: a bug. Builds for tests and fuzzers
// (ZELTRA_ABORT_ON_BAD_BLOCK) stop there; others go on to the fallback.
void report_bad_block();

}  // namespace zeltra::encode

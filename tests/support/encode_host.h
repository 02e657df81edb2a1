// Host callbacks for compress_block in tests: plain ones on malloc, and
// recording ones that log every request and can refuse one of them.
#pragma once

#include <cstdint>
#include <vector>

#include "codec/zeltra.h"

namespace zeltra::test {

void* plain_alloc(std::uint32_t n);
bool plain_free(void* pointer);

// What the recording callbacks saw since the last reset_host_log().
struct HostLog {
    std::vector<std::uint32_t> requested;  // sizes, in call order
    std::vector<void*> obtained;           // pointers handed out, in order
    std::vector<void*> released;           // pointers taken back, in order
    std::uint32_t refuse_call = 0;         // 1-based request to refuse; 0 refuses none
};

HostLog& host_log();
void reset_host_log(std::uint32_t refuse_call = 0);
void* recording_alloc(std::uint32_t n);
bool recording_free(void* pointer);

// compress_block into a buffer of get_needed_buffer_size bytes, with the
// plain callbacks; the block, or an empty vector when the call gave 0.
std::vector<std::uint8_t> compress(const std::vector<std::uint8_t>& input, std::uint32_t window,
                                   std::uint32_t no_checksum = 0,
                                   ProgressCallback progress = nullptr);

}  // namespace zeltra::test

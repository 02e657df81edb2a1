/*
 * Supplies the allocation callbacks for compression, one plain pair and one that records its
 * calls, and a wrapper that returns a finished block.
 */
#include "support/encode_host.h"

#include <cstdlib>

namespace zeltra::test {

void* plain_alloc(std::uint32_t n) { return std::malloc(n); }

bool plain_free(void* pointer) {
    std::free(pointer);
    return true;
}

// One shared log, since the callbacks receive no context argument through which to reach their
// own.
HostLog& host_log() {
    static HostLog log;
    return log;
}

void reset_host_log(std::uint32_t refuse_call) {
    host_log() = HostLog{};
    host_log().refuse_call = refuse_call;
}

void* recording_alloc(std::uint32_t n) {
    HostLog& log = host_log();
    log.requested.push_back(n);
    // The current request is already counted, so refuse_call 1 refuses the first and 0 refuses
    // none. A refused request appears in requested but not in obtained.
    if (log.requested.size() == log.refuse_call) return nullptr;
    void* pointer = std::malloc(n);
    log.obtained.push_back(pointer);
    return pointer;
}

bool recording_free(void* pointer) {
    host_log().released.push_back(pointer);
    std::free(pointer);
    return true;
}

std::vector<std::uint8_t> compress(const std::vector<std::uint8_t>& input, std::uint32_t window,
                                   std::uint32_t no_checksum, ProgressCallback progress) {
    const auto size = static_cast<std::uint32_t>(input.size());
    std::vector<std::uint8_t> block(get_needed_buffer_size(size));
    const std::uint32_t length = compress_block(input.data(), size, block.data(), window,
                                                plain_alloc, plain_free, progress, no_checksum);
    // The buffer was sized before the block's length was known, so it is cut to the length
    // returned.
    block.resize(length);
    return block;
}

}  // namespace zeltra::test

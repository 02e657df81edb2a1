// The trainer on arbitrary samples: the input's first two bytes choose the
// capacity, the rest is cut into samples at every line feed (each keeping
// its line feed). The dictionary stays within the capacity, comes only from
// two samples or more, is the same on a second run, and the trainer reads
// and writes nothing outside its buffers (the sanitizers watch).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "codec/zeltra.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2 || size > (1u << 20)) return 0;
    const std::uint32_t capacity = ZELTRA_MIN_DICTIONARY_CAPACITY + (data[0] | data[1] << 8) % 8192;
    // The samples in a buffer of their own, so that a read past them is seen.
    std::vector<std::uint8_t> samples(data + 2, data + size);
    std::vector<std::uint32_t> sizes;
    std::uint32_t start = 0;
    for (std::uint32_t i = 0; i < samples.size(); ++i) {
        if (samples[i] != '\n') continue;
        sizes.push_back(i + 1 - start);
        start = i + 1;
    }
    if (start < samples.size()) sizes.push_back(static_cast<std::uint32_t>(samples.size()) - start);
    const auto count = static_cast<std::uint32_t>(sizes.size());

    std::vector<std::uint8_t> dictionary(capacity);
    const std::uint32_t trained =
        zeltra_train_dictionary(dictionary.data(), capacity, samples.data(), sizes.data(), count);
    if (trained > capacity || (trained != 0 && count < ZELTRA_MIN_TRAINING_SAMPLES)) std::abort();
    std::vector<std::uint8_t> again(capacity);
    if (zeltra_train_dictionary(again.data(), capacity, samples.data(), sizes.data(), count) != trained ||
        std::memcmp(again.data(), dictionary.data(), trained) != 0) {
        std::abort();
    }
    return 0;
}

/*
 * Folds the buffer's words into one running sum, each added first and then XORed in rotated form.
 */
#include "codec/format/checksum.h"

#include "codec/format/block_format.h"

namespace zeltra::format {

namespace {

std::uint32_t mix(std::uint32_t sum, std::uint32_t word) {
    sum += word;
    const std::uint32_t rotated = (word << 1) | (word >> 31);
    return sum ^ (rotated + 1);
}

}  // namespace

std::uint32_t block_checksum(const std::uint8_t* data, std::uint32_t count) {
    if (count < 4) return 0;
    std::uint32_t sum = 0;
    const std::uint32_t whole_words_end = count & ~std::uint32_t{3};
    for (std::uint32_t i = 0; i < whole_words_end; i += 4) sum = mix(sum, load_le32(data + i));
    // For count 10 the loop reads words at 0 and 4; this one starts at 6, so bytes 6 and 7 count
    // twice.
    if (whole_words_end != count) sum = mix(sum, load_le32(data + count - 4));
    return sum;
}

}  // namespace zeltra::format

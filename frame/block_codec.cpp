#include "frame/block_codec.h"

#include "codec/zeltra.h"

namespace zeltra::frame {

EncodedBlock encode_block(const std::uint8_t* input, std::uint32_t size, int level, Buffer& output,
                          DictionaryView dictionary) {
    output.reserve(get_needed_buffer_size(size));
    const std::uint32_t length =
        compress_level_dict(input, size, output.data(), level, dictionary.data, dictionary.size);
    if (length == 0 || length >= size) return {true, size};
    return {false, length};
}

// A block that claims at most this many times its stored length gets its
// memory at once: the bytes that arrived prove that much, and text
// compresses less. Above it, a walk over the tokens without stores (cheap
// beside the copies of a block that expands so much) shows first that they
// make the size claimed.
constexpr std::uint32_t kProvenExpansion = 8;

bool decode_block(const std::uint8_t* block, std::uint32_t stored_size, Buffer& output,
                  std::uint32_t content_size, DictionaryView dictionary) {
    if (content_size / kProvenExpansion > stored_size &&
        decoded_size_dict(block, stored_size, dictionary.size) != content_size) {
        return false;
    }
    output.reserve(content_size);
    return decompress_bounded_dict(block, stored_size, output.data(), content_size, dictionary.data,
                                   dictionary.size) == content_size;
}

}  // namespace zeltra::frame

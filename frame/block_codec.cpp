#include "frame/block_codec.h"

#include "codec/zeltra.h"

namespace zeltra::frame {

namespace {

const std::uint8_t* bytes_of(const Dictionary* dictionary) {
    return dictionary != nullptr ? dictionary->data() : nullptr;
}

std::uint32_t size_of(const Dictionary* dictionary) {
    return dictionary != nullptr ? dictionary->size() : 0;
}

}  // namespace

EncodedBlock encode_block(const std::uint8_t* input, std::uint32_t size, int level, Buffer& output,
                          const Dictionary* dictionary) {
    output.reserve(get_needed_buffer_size(size));
    const std::uint32_t length =
        compress_level_dict(input, size, output.data(), level, bytes_of(dictionary), size_of(dictionary));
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
                  std::uint32_t content_size, const Dictionary* dictionary) {
    if (content_size / kProvenExpansion > stored_size &&
        decoded_size_dict(block, stored_size, size_of(dictionary)) != content_size) {
        return false;
    }
    output.reserve(content_size);
    return decompress_bounded_dict(block, stored_size, output.data(), content_size, bytes_of(dictionary),
                                   size_of(dictionary)) == content_size;
}

}  // namespace zeltra::frame

// One block of a frame: compressed by the codec when that makes it smaller,
// stored raw otherwise; decoded with the bounded decoder. Either way with
// the frame's dictionary, when it has one.
#pragma once

#include <cstdint>

#include "frame/buffer.h"
#include "frame/dictionary_view.h"

namespace zeltra::frame {

struct EncodedBlock {
    bool raw;
    std::uint32_t stored_size;  // bytes in output, or the input's size when raw
};

// Compresses size bytes at the level into output, or stores them raw when
// compress_level gives nothing smaller; with dictionary unless it is empty.
EncodedBlock encode_block(const std::uint8_t* input, std::uint32_t size, int level, Buffer& output,
                          DictionaryView dictionary = {});

// Decodes a compressed block of stored_size bytes that must give exactly
// content_size bytes into output, obtained for them only once the block has
// shown that it makes that many: by its length, when it claims at most 8
// times as much, else by its tokens. False when it does not, or fails
// otherwise. With dictionary unless it is empty.
bool decode_block(const std::uint8_t* block, std::uint32_t stored_size, Buffer& output,
                  std::uint32_t content_size, DictionaryView dictionary = {});

}  // namespace zeltra::frame

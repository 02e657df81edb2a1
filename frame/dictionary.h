// A dictionary for frames: its bytes, copied once, and its id, which a
// frame's header records so that a decoder tells the right dictionary from
// another (or from none) before it decodes a block.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "frame/dictionary_view.h"

namespace zeltra::frame {

class Dictionary {
public:
    // Copies size (< 4 GiB) bytes; throws std::bad_alloc.
    Dictionary(const uint8_t* bytes, size_t size);

    const uint8_t* data() const { return bytes_.data(); }
    uint32_t size() const { return static_cast<uint32_t>(bytes_.size()); }
    // The low 32 bits of the bytes' XXH64, seed 0.
    uint32_t id() const { return id_; }
    DictionaryView view() const { return {data(), size()}; }

private:
    std::vector<uint8_t> bytes_;
    uint32_t id_;
};

// Whether dictionary is one that blocks use: not null, not empty.
inline bool in_use(const Dictionary* dictionary) { return dictionary != nullptr && dictionary->size() != 0; }

// The bytes blocks use: none for a dictionary not in use.
inline DictionaryView view_of(const Dictionary* dictionary) {
    return in_use(dictionary) ? dictionary->view() : DictionaryView{};
}

// The id of the size bytes at bytes.
uint32_t dictionary_id_of(const uint8_t* bytes, size_t size);

}  // namespace zeltra::frame

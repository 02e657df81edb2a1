// libFuzzer target for the streaming .zlt decoder of zeltra_frame.h. The
// first byte chooses what the rest is:
// - even: a .zlt stream as it is;
// - odd: content, which the encoder turns into a frame of 64 KiB blocks at
//   level 1, between two skippable frames when the top bit is set; then up
//   to three of the stream's bits are flipped where the first byte says, so
//   that damage reaches deep into frames that are well-formed up to it.
// With bit 5 set, the encoder writes content of up to 65535 bytes as a
// compact frame. With bit 6 set, the frame is made and the stream decoded with a
// dictionary of the content's bytes, every seventh changed, so that blocks
// copy from it at every distance; an unchanged frame must then be refused
// without it, with nothing written.
// The second byte chooses how the stream and the output are cut, and the
// threads. Decoding must end in content or an error and never touch memory
// outside a buffer; cut anywhere it must give what it gives in one piece;
// an unchanged frame must decode to its content. The two decodes run with
// every allocation filled with a different byte, so a block that hands on
// bytes nobody wrote (stale heap contents) decodes differently and is
// found.
#include <zeltra_frame.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "support/frame_pieces.h"
#include "support/replaced_new.h"

namespace {

// What every new memory holds until it is written.
std::atomic<std::uint8_t> heap_fill{0xA5};

}  // namespace

void after_new(void* p, std::size_t size) { std::memset(p, heap_fill.load(std::memory_order_relaxed), size); }
void before_delete(void*) {}

namespace {

using Bytes = std::vector<std::uint8_t>;
using zeltra::frame_test::Decoded;
using zeltra::frame_test::decode_in_pieces;

Bytes framed(const std::uint8_t* content, std::size_t size, const zeltra_dictionary* dictionary, bool compact) {
    zeltra_frame_options options;
    zeltra_frame_options_default(&options);
    options.dictionary = dictionary;
    options.compact = compact ? 1 : 0;
    options.level = 1;
    options.block_size = 64 << 10;
    options.threads = 1;
    options.content_size = size;
    zeltra_encoder* const e = zeltra_encoder_create(&options);
    Bytes frame(zeltra_frame_bound(size, options.block_size));
    zeltra_out_buffer out{frame.data(), frame.size(), 0};
    zeltra_in_buffer in{content, size, 0};
    if (zeltra_encoder_compress(e, &out, &in, ZELTRA_END) != 0) std::abort();
    zeltra_encoder_free(e);
    frame.resize(out.pos);
    return frame;
}

// Appends a skippable frame of the size bytes at data.
void append_skippable(Bytes& stream, unsigned variant, const std::uint8_t* data, std::size_t size) {
    const std::size_t at = stream.size();
    stream.resize(at + size + 8);
    if (zeltra_write_skippable_frame(stream.data() + at, size + 8, variant, data, size) != size + 8) std::abort();
}

// The frame of content, before and after a skippable frame: the first
// holding the content's first bytes, the second empty.
Bytes between_skippable_frames(const Bytes& frame, const Bytes& content, std::uint8_t selector) {
    Bytes stream;
    append_skippable(stream, selector & 15u, content.data(), content.size() < 40 ? content.size() : 40);
    stream.insert(stream.end(), frame.begin(), frame.end());
    append_skippable(stream, 0, nullptr, 0);
    return stream;
}

int changes_for(std::uint8_t selector) { return (selector >> 1) % 4; }

// Flips one bit in each of changes_for(selector) bytes, at positions drawn
// from the selector.
void damage(Bytes& frame, std::uint8_t selector) {
    std::uint32_t state = 0x9E3779B9u * (selector + 1u);
    for (int i = 0; i < changes_for(selector); ++i) {
        state = state * 1664525u + 1013904223u;
        frame[(state >> 8) % frame.size()] ^= static_cast<std::uint8_t>(1u << (state >> 29));
    }
}

// Piece sizes from 1 up to 2^(cuts % 18) bytes, drawn from the cuts byte; 0
// for one piece.
struct Cuts {
    explicit Cuts(int cuts) : whole(cuts < 0), bits(cuts < 0 ? 0 : cuts % 18), state(cuts + 1u) {}
    std::size_t operator()(std::size_t left) {
        if (whole || left == 0) return left;
        state = state * 1664525u + 1013904223u;
        const std::size_t piece = 1 + (state >> 8) % (std::size_t{1} << bits);
        return piece < left ? piece : left;
    }
    bool whole;
    int bits;
    std::uint32_t state;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::uint8_t selector = data[0];
    const std::uint8_t cuts = data[1];
    const Bytes rest(data + 2, data + size);
    Bytes stream = rest;
    const bool generated = (selector & 1) != 0;
    const bool unchanged = generated && changes_for(selector) == 0;
    zeltra_dictionary* dictionary = nullptr;
    if ((selector & 0x40) != 0) {
        Bytes bytes = rest;
        for (std::size_t i = 0; i < bytes.size(); i += 7) bytes[i] ^= 0x20;
        dictionary = zeltra_dictionary_create(bytes.data(), bytes.size());
        if (dictionary == nullptr) std::abort();
    }
    if (generated) {
        stream = framed(rest.data(), rest.size(), dictionary, (selector & 0x20) != 0);
        if ((selector & 0x80) != 0) stream = between_skippable_frames(stream, rest, selector);
        damage(stream, selector);
    }

    heap_fill = 0xA5;
    const Decoded whole = decode_in_pieces(stream, 1, 0, Cuts(-1), dictionary);
    if (unchanged && (!whole.error.empty() || whole.content != rest)) std::abort();
    heap_fill = 0x5A;
    const Decoded cut = decode_in_pieces(stream, cuts % 3 == 0 ? 2 : 1, 0, Cuts(cuts >> 2), dictionary);
    if (cut.error != whole.error || cut.content != whole.content) std::abort();
    if (unchanged && dictionary != nullptr && !rest.empty()) {
        const Decoded without = decode_in_pieces(stream, 1, 0, Cuts(cuts >> 2));
        if (without.error != "the frame needs a dictionary" || !without.content.empty()) std::abort();
    }
    zeltra_dictionary_free(dictionary);
    return 0;
}

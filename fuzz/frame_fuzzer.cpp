// libFuzzer target for the .zlt frame reader. The first byte chooses what the
// rest is:
// - even: a .zlt file as it is;
// - odd: content, which the frame writer turns into a frame of 64 KiB blocks
//   at level 1; then up to three of the frame's bits are flipped where the
//   first byte says, so that damage reaches deep into frames that are
//   well-formed up to it.
// Decoding and listing must end in a result or a FrameError and never touch
// memory outside a buffer; an unchanged frame must decode to its content;
// listing, which checks less, must accept whatever decoding accepts and
// count the same content and blocks.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "frame/frame_error.h"
#include "frame/frame_reader.h"
#include "frame/frame_writer.h"
#include "frame/memory_stream.h"

namespace {

using namespace zeltra::frame;

std::vector<std::uint8_t> framed(const std::uint8_t* content, std::size_t size) {
    MemorySource source(content, size);
    VectorSink sink;
    compress_frame(source, sink, CompressSettings{1, kMinBlockSize, 1}, size, nullptr);
    return sink.bytes;
}

int changes_for(std::uint8_t selector) { return (selector >> 1) % 4; }

// Flips one bit in each of changes_for(selector) bytes, at positions drawn
// from the selector.
void damage(std::vector<std::uint8_t>& frame, std::uint8_t selector) {
    std::uint32_t state = 0x9E3779B9u * (selector + 1u);
    for (int i = 0; i < changes_for(selector); ++i) {
        state = state * 1664525u + 1013904223u;
        frame[(state >> 8) % frame.size()] ^= static_cast<std::uint8_t>(1u << (state >> 29));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t selector = data[0];
    std::vector<std::uint8_t> frame(data + 1, data + size);
    const bool generated = (selector & 1) != 0;
    const bool unchanged = generated && changes_for(selector) == 0;
    if (generated) {
        frame = framed(data + 1, size - 1);
        damage(frame, selector);
    }

    bool decoded = false;
    ReadTotals decoded_totals;
    try {
        MemorySource source(frame.data(), frame.size());
        VectorSink sink;
        decoded_totals = decompress_frames(source, &sink, selector % 3 == 0 ? 2 : 1, nullptr);
        if (sink.bytes.size() != decoded_totals.content_size) std::abort();
        if (unchanged && sink.bytes != std::vector<std::uint8_t>(data + 1, data + size)) std::abort();
        decoded = true;
    } catch (const FrameError&) {
        if (unchanged) std::abort();
    }
    try {
        MemorySource source(frame.data(), frame.size());
        const ReadTotals listed = list_frames(source);
        if (decoded && (listed.content_size != decoded_totals.content_size || listed.blocks != decoded_totals.blocks)) {
            std::abort();
        }
    } catch (const FrameError&) {
        if (decoded) std::abort();
    }
    return 0;
}

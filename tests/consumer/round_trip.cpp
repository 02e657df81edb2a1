// Compresses a buffer through the C++ interface of an installed ZELTRA,
// decodes it with each decoder and checks the bytes; then the same as a
// .zlt frame, through the frame library on all cores.
#include <zeltra.h>
#include <zeltra_frame.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// Builds one repetitive text and sends it down two paths, a bare block and a frame, each ending in
// a comparison with the input. A path that fails prints to standard error and returns 1, so
// nothing after it runs; success prints the sizes and returns 0. The compressed lengths are
// carried forward because the bounded and the frame decoder take them as input limits.
int main() {
    std::string text;
    // The numbers restart every 37 lines, which gives long repeats: 110 lines of 29 bytes and 290
    // of 30, 11890 bytes in all.
    for (int i = 0; i < 400; ++i) {
        text += "line " + std::to_string(i % 37) + " of the consumer check\n";
    }
    const std::vector<std::uint8_t> input(text.begin(), text.end());
    const auto size = static_cast<std::uint32_t>(input.size());

    std::vector<std::uint8_t> block(zeltra::get_needed_buffer_size(size));
    const std::uint32_t length = zeltra::compress_level(input.data(), size, block.data(), 6);
    if (length == 0 || zeltra::get_uncompressed_size(block.data()) != size) {
        std::fprintf(stderr, "compress_level failed\n");
        return 1;
    }

    // decompress_fast and decompress_small are given no output size, so their buffers depend on
    // the header size checked above.
    std::vector<std::uint8_t> fast(size), small(size), bounded(size);
    const bool same =
        zeltra::decompress_fast(block.data(), fast.data()) == size &&
        zeltra::decompress_small(block.data(), small.data()) == size &&
        zeltra::decompress_bounded(block.data(), length, bounded.data(), size) == size &&
        fast == input && small == input && bounded == input;
    if (!same || std::strcmp(zeltra::version_string(), ZELTRA_VERSION_STRING) != 0) {
        std::fprintf(stderr, "the decoded bytes or the version differ\n");
        return 1;
    }

    std::vector<std::uint8_t> frame(zeltra::frame_bound(size, 0));
    const std::size_t frame_length = zeltra::frame_compress(frame.data(), frame.size(), input.data(), size, 6);
    std::vector<std::uint8_t> content(size);
    const std::size_t content_length = zeltra::frame_decompress(content.data(), size, frame.data(), frame_length);
    if (zeltra::is_error(frame_length) || content_length != size || content != input ||
        zeltra::frame_content_size(frame.data(), frame_length) != size) {
        std::fprintf(stderr, "the frame round trip failed: %s\n", zeltra::error_string(content_length));
        return 1;
    }
    std::printf("zeltra %s: %u bytes in a block of %u, decoded by all three decoders; a frame of %zu\n",
                zeltra::version_string(), size, length, frame_length);
    return 0;
}

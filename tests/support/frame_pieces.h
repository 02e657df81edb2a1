// Encodes content into a .zlt frame, or decodes a .zlt stream, through
// zeltra_frame.h in pieces: the input, and the room in the output, are cut
// where piece says (it gets the bytes left and returns how many go next, at
// least 1). The tests and the frame fuzzer share them.
#pragma once

#include <zeltra_frame.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zeltra::frame_test {

struct Encoded {
    std::vector<std::uint8_t> frame;
    std::string error;  // "" when the frame is complete
};

inline Encoded encode_in_pieces(const std::vector<std::uint8_t>& content, const zeltra_frame_options& options,
                                const std::function<std::size_t(std::size_t)>& piece) {
    zeltra_encoder* const e = zeltra_encoder_create(&options);
    Encoded result;
    if (e == nullptr) {
        result.error = "bad options";
        return result;
    }
    std::vector<std::uint8_t> room(1 << 18);
    std::size_t given = 0;
    bool last = false;
    for (;;) {
        // After ZELTRA_END, the rest of the content goes with every call.
        const std::size_t size = last ? content.size() - given : piece(content.size() - given);
        zeltra_in_buffer in{content.data() + given, size, 0};
        last = given + size == content.size();
        zeltra_out_buffer out{room.data(), piece(room.size()), 0};
        const std::size_t r = zeltra_encoder_compress(e, &out, &in, last ? ZELTRA_END : ZELTRA_CONTINUE);
        given += in.pos;
        result.frame.insert(result.frame.end(), room.data(), room.data() + out.pos);
        if (zeltra_is_error(r)) {
            result.error = zeltra_error_string(r);
            break;
        }
        if (last && given == content.size() && r == 0) break;
    }
    zeltra_encoder_free(e);
    return result;
}

struct Decoded {
    std::vector<std::uint8_t> content;
    std::string error;  // "" when the stream decoded
};

inline Decoded decode_in_pieces(const std::vector<std::uint8_t>& stream, unsigned threads,
                                std::uint32_t max_block_size, const std::function<std::size_t(std::size_t)>& piece,
                                const zeltra_dictionary* dictionary = nullptr) {
    zeltra_decoder* const d = zeltra_decoder_create(threads, max_block_size);
    zeltra_decoder_set_dictionary(d, dictionary);
    Decoded result;
    std::vector<std::uint8_t> room(1 << 18);
    std::size_t given = 0;
    for (;;) {
        const bool ended = given == stream.size();
        zeltra_in_buffer in{stream.data() + given, ended ? 0 : piece(stream.size() - given), 0};
        zeltra_out_buffer out{room.data(), piece(room.size()), 0};
        // Once every byte is in, a null input says so.
        const std::size_t r = zeltra_decoder_decompress(d, &out, ended ? nullptr : &in);
        given += in.pos;
        result.content.insert(result.content.end(), room.data(), room.data() + out.pos);
        if (zeltra_is_error(r)) {
            result.error = zeltra_error_string(r);
            break;
        }
        if (ended && r == 0) break;
    }
    zeltra_decoder_free(d);
    return result;
}

}  // namespace zeltra::frame_test

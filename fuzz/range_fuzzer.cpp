// libFuzzer target for range reads through zeltra_index. The first byte
// chooses what the rest is: even, a .zlt stream as it is; odd, content that
// the encoder turns into a stream of 64 KiB blocks with a seek table (two
// frames when bit 1 is set), then with one bit flipped where the second
// byte says when bit 2 is set, so that damage reaches the table, the
// prefixes and the payloads of well-formed streams. Bit 3 reads on three
// threads rather than the caller's alone; bit 4 starts each range where the
// one before ended, as reads one after another do (the index keeps the block
// a read ends inside of). For content, the third byte chooses more: bit 0
// makes every frame with a dictionary of the content's bytes, every
// seventh changed (an unchanged stream must then be refused without it,
// with nothing written when it was walked; from its table, a block that
// decodes without it must give its content), and bit 1 puts a compact frame
// of the content's first bytes before the stream (which its seek table then
// does not fit).
// Loading and reading must never touch memory outside a buffer nor read
// outside the source; when the whole stream decodes, every range read must
// give its bytes.
#include <zeltra_frame.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Source {
    const Bytes* bytes;
};

std::size_t read_source(void* opaque, void* dst, std::size_t size, std::uint64_t offset) {
    const Bytes& bytes = *static_cast<Source*>(opaque)->bytes;
    // The index asks only for bytes inside the source.
    if (offset > bytes.size() || size > bytes.size() - offset) std::abort();
    std::memcpy(dst, bytes.data() + offset, size);
    return size;
}

Bytes seekable(const std::uint8_t* content, std::size_t size, bool two_frames, const zeltra_dictionary* dictionary) {
    zeltra_frame_options options;
    zeltra_frame_options_default(&options);
    options.level = 1;
    options.block_size = 64 << 10;
    options.threads = 1;
    options.seek_table = 1;
    options.dictionary = dictionary;
    zeltra_encoder* const e = zeltra_encoder_create(&options);
    Bytes stream(zeltra_frame_bound(size, options.block_size) + 1024);
    zeltra_out_buffer out{stream.data(), stream.size(), 0};
    const std::size_t cut = two_frames ? size / 3 : 0;
    zeltra_in_buffer first{content, cut, 0};
    if (two_frames && zeltra_encoder_compress(e, &out, &first, ZELTRA_FLUSH) != 0) std::abort();
    zeltra_in_buffer rest{content + cut, size - cut, 0};
    if (zeltra_encoder_compress(e, &out, &rest, ZELTRA_END) != 0) std::abort();
    zeltra_encoder_free(e);
    stream.resize(out.pos);
    return stream;
}

Bytes compact_frame(const std::uint8_t* content, std::size_t size, const zeltra_dictionary* dictionary) {
    zeltra_frame_options options;
    zeltra_frame_options_default(&options);
    options.level = 1;
    options.threads = 1;
    options.compact = 1;
    options.dictionary = dictionary;
    zeltra_context* const c = zeltra_context_create(&options);
    Bytes frame(zeltra_frame_bound(size, 0));
    const std::size_t n = zeltra_context_compress(c, frame.data(), frame.size(), content, size);
    zeltra_context_free(c);
    if (zeltra_is_error(n)) std::abort();
    frame.resize(n);
    return frame;
}

// Every frame of the stream decoded with the dictionary, into whole.
bool decode_whole(const Bytes& stream, const zeltra_dictionary* dictionary, Bytes& whole) {
    zeltra_frame_options options;
    zeltra_frame_options_default(&options);
    options.threads = 1;
    options.dictionary = dictionary;
    zeltra_context* const c = zeltra_context_create(&options);
    const std::size_t r = zeltra_context_decompress(c, whole.data(), whole.size(), stream.data(), stream.size());
    zeltra_context_free(c);
    return r == whole.size();
}

std::uint64_t pick(const std::uint8_t* data, std::size_t size, std::size_t at, std::uint64_t below) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < 4 && at + i < size; ++i) value = value << 8 | data[at + i];
    return below == 0 ? 0 : value % below;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::uint8_t selector = data[0];
    Bytes stream;
    zeltra_dictionary* dictionary = nullptr;
    const bool generated = (selector & 1) != 0 && size > 3;
    if (generated) {
        const std::uint8_t more = data[2];
        const std::uint8_t* const content = data + 3;
        const std::size_t content_size = size - 3;
        if ((more & 1) != 0) {
            Bytes bytes(content, content + content_size);
            for (std::size_t i = 0; i < bytes.size(); i += 7) bytes[i] ^= 0x20;
            dictionary = zeltra_dictionary_create(bytes.data(), bytes.size());
            if (dictionary == nullptr) std::abort();
        }
        if ((more & 2) != 0) stream = compact_frame(content, std::min<std::size_t>(content_size / 4, 65535), dictionary);
        const Bytes rest = seekable(content, content_size, (selector & 2) != 0, dictionary);
        stream.insert(stream.end(), rest.begin(), rest.end());
        if ((selector & 4) != 0) stream[(data[1] * 131u) % stream.size()] ^= 1u << (selector >> 5);
    } else {
        stream.assign(data + 2, data + size);
    }
    const bool unchanged = generated && (selector & 4) == 0;

    // The whole content, when its size is small enough to hold.
    zeltra_stream_info info{};
    Bytes whole;
    bool decoded = false;
    if (zeltra_stream_scan(stream.data(), stream.size(), &info) == 0 && info.content_size <= (16u << 20)) {
        whole.resize(static_cast<std::size_t>(info.content_size));
        decoded = decode_whole(stream, dictionary, whole);
    }
    if (unchanged && !decoded) std::abort();

    zeltra_index* const index = zeltra_index_create();
    zeltra_index_set_threads(index, (selector & 8) != 0 ? 3 : 1);
    Source source{&stream};
    const std::size_t loaded = zeltra_index_load(index, read_source, &source, stream.size());
    if (decoded && loaded != 0) std::abort();
    if (loaded == 0) {
        zeltra_index_info got{};
        zeltra_index_get_info(index, &got);
        if (unchanged && dictionary != nullptr && got.content_size != 0) {
            // Every frame names the dictionary: after a walk, which read
            // each frame's header, refused before any output; from a table,
            // refused once the block fails to decode without it, or read as
            // it is when it decodes.
            std::uint8_t first[16];
            std::memset(first, 0xEE, sizeof first);
            const std::size_t r = zeltra_index_read(index, first, sizeof first, 0);
            if (zeltra_get_error_code(r) == ZELTRA_ERROR_DICTIONARY_NEEDED) {
                for (const std::uint8_t byte : first) {
                    if (byte != 0xEE && got.table_size == 0) std::abort();
                }
            } else if (got.table_size == 0 || r != std::min<std::uint64_t>(sizeof first, whole.size()) ||
                       !std::equal(first, first + r, whole.begin())) {
                std::abort();
            }
        }
        zeltra_index_set_dictionary(index, dictionary);
        const std::uint64_t end = got.content_size + 10;
        Bytes range(std::min<std::uint64_t>(got.content_size, 1u << 20) + 1);
        std::uint64_t after_last = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            const std::uint64_t offset = i > 0 && (selector & 16) != 0 ? after_last : pick(data, size, 2 + 8 * i, end);
            const std::size_t length = static_cast<std::size_t>(pick(data, size, 6 + 8 * i, range.size()));
            const std::size_t r = zeltra_index_read(index, range.data(), length, offset);
            after_last = offset + length;
            if (!decoded) continue;
            const std::uint64_t want = offset >= whole.size() ? 0 : std::min<std::uint64_t>(length, whole.size() - offset);
            if (r != want || !std::equal(range.begin(), range.begin() + static_cast<std::ptrdiff_t>(r),
                                         whole.begin() + static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(offset, whole.size())))) {
                std::abort();
            }
        }
    }
    zeltra_index_free(index);
    zeltra_dictionary_free(dictionary);
    return 0;
}

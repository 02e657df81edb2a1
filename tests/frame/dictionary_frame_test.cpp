// Frames made with a dictionary: the header names it, every decoder path
// needs the same one and refuses the frame before any output otherwise, and
// frames without one stay as they were.
#include <gtest/gtest.h>
#include <zeltra_frame.h>

#include <memory>
#include <vector>

#include "frame/frame_format.h"
#include "frame/little_endian.h"
#include "support/frame_samples.h"

namespace zeltra::frame {
namespace {

using Bytes = std::vector<std::uint8_t>;
using frame_test::options;
using frame_test::sample;

// Lets unique_ptr release the library's handle with the library's own function. unique_ptr does
// not call it for a null pointer, so a failed creation needs no special care.
struct DictionaryFree {
    void operator()(zeltra_dictionary* d) const { zeltra_dictionary_free(d); }
};
using DictionaryPtr = std::unique_ptr<zeltra_dictionary, DictionaryFree>;

DictionaryPtr make_dictionary(const Bytes& bytes) {
    return DictionaryPtr(zeltra_dictionary_create(bytes.data(), bytes.size()));
}

// The options come by value, so setting the dictionary here leaves the caller's copy as it was,
// and one set of options can serve for frames with and without a dictionary. As in the compact
// tests, an error gives an empty frame.
Bytes compress(const Bytes& content, zeltra_frame_options o, const zeltra_dictionary* dictionary) {
    o.dictionary = dictionary;
    zeltra_context* c = zeltra_context_create(&o);
    Bytes frame(zeltra_frame_bound(content.size(), o.block_size));
    const size_t n = zeltra_context_compress(c, frame.data(), frame.size(), content.data(), content.size());
    zeltra_context_free(c);
    EXPECT_FALSE(zeltra_is_error(n)) << zeltra_error_string(n);
    frame.resize(zeltra_is_error(n) ? 0 : n);
    return frame;
}

struct Decoded {
    size_t result;
    Bytes content;  // what reached the output
};

// The streaming decoder, given the frame in 1000-byte pieces.
Decoded decode(const Bytes& frame, const zeltra_dictionary* dictionary, size_t capacity) {
    zeltra_decoder* d = zeltra_decoder_create(2, 0);
    zeltra_decoder_set_dictionary(d, dictionary);
    Bytes out(capacity);
    zeltra_out_buffer o = {out.data(), out.size(), 0};
    size_t result = 0;
    // The input window keeps offsets into the whole frame: pos starts at at and size is the
    // window's end. A frame of 2500 bytes goes in as 0 to 1000, 1000 to 2000 and 2000 to 2500,
    // then a null input at 3000 tells the decoder that nothing follows. The loop moves on by 1000
    // without looking at in.pos, so capacity must have room for the content.
    for (size_t at = 0;; at += 1000) {
        const size_t end = std::min(frame.size(), at + 1000);
        zeltra_in_buffer in = {frame.data(), end, at};
        result = zeltra_decoder_decompress(d, &o, at < frame.size() ? &in : nullptr);
        if (zeltra_is_error(result) || at >= frame.size()) break;
    }
    zeltra_decoder_free(d);
    // o.pos counts what was written even when the run ended in an error, which is how the tests
    // see whether output came before the refusal.
    out.resize(o.pos);
    return {result, out};
}

// Messages of lines like the dictionary's, in other orders.
Bytes message(std::size_t size) {
    const Bytes lines = sample(40000);
    Bytes m;
    // Takes 100 bytes at offsets 0, 7777, 15554 and so on, wrapping at 39000, so the last byte
    // read stays below 39100 of the 40000. 7777 and 39000 have no common factor, so no offset
    // returns before 39000 steps. The last piece may overshoot and is trimmed below.
    for (std::size_t at = 0; m.size() < size; at = (at + 7777) % 39000) {
        m.insert(m.end(), lines.begin() + at, lines.begin() + at + 100);
    }
    m.resize(size);
    return m;
}

TEST(DictionaryFrames, TheHeaderNamesTheDictionaryAndEveryBlockUsesIt) {
    const Bytes dict = sample(40000);
    const DictionaryPtr dictionary = make_dictionary(dict);
    ASSERT_NE(dictionary, nullptr);
    // The id has to follow from the bytes alone: a second dictionary made of the same bytes must
    // have the same one. That temporary lives until the end of the statement, after its id has
    // been read.
    EXPECT_EQ(zeltra_dictionary_id(dictionary.get()), zeltra_dictionary_id(make_dictionary(dict).get()));
    // Three blocks, each of which finds its lines in the dictionary.
    const Bytes content = message(3 * kMinBlockSize - 1000);
    for (const int level : {1, 6, 12}) {
        SCOPED_TRACE(level);
        const zeltra_frame_options o = options(level, kMinBlockSize, 2, content.size());
        const Bytes with = compress(content, o, dictionary.get());
        const Bytes without = compress(content, o, nullptr);
        // The gain from the dictionary must outweigh the id that it adds to the header.
        EXPECT_LT(with.size(), without.size());
        // Stops the test here if the frame is too short for the fixed-offset reads of the header
        // below.
        ASSERT_GT(with.size(), kMaxHeaderSize);
        EXPECT_EQ(with[5], kFlagContentSize | kFlagDictionary);
        EXPECT_EQ(load_le32(with.data() + kSizedHeaderSize), zeltra_dictionary_id(dictionary.get()));
        zeltra_frame_header_info info;
        EXPECT_EQ(zeltra_frame_header(with.data(), with.size(), &info), kMaxHeaderSize);
        EXPECT_EQ(info.header_size, kMaxHeaderSize);
        std::uint32_t id = 0;
        // The query answers 1 when the frame names a dictionary and 0 when it names none, so an
        // answer of 0 is no error.
        EXPECT_EQ(zeltra_frame_dictionary_id(with.data(), with.size(), &id), 1u);
        EXPECT_EQ(id, zeltra_dictionary_id(dictionary.get()));
        EXPECT_EQ(zeltra_frame_dictionary_id(without.data(), without.size(), &id), 0u);

        // The output has exactly the content's size, so decoding must finish without any spare
        // room.
        const Decoded decoded = decode(with, dictionary.get(), content.size());
        EXPECT_EQ(decoded.result, 0u) << zeltra_error_string(decoded.result);
        EXPECT_EQ(decoded.content, content);
        // The context's decompression takes its dictionary too.
        zeltra_frame_options co = o;
        co.dictionary = dictionary.get();
        zeltra_context* c = zeltra_context_create(&co);
        Bytes out(content.size());
        EXPECT_EQ(zeltra_context_decompress(c, out.data(), out.size(), with.data(), with.size()), content.size());
        EXPECT_EQ(out, content);
        zeltra_context_free(c);
    }
}

TEST(DictionaryFrames, WithoutTheDictionaryOrWithAnotherNothingIsWritten) {
    const Bytes dict = sample(20000);
    const DictionaryPtr dictionary = make_dictionary(dict);
    Bytes other_bytes = dict;
    // A single changed bit among 20000 bytes must be enough to give the dictionary another id.
    other_bytes[100] ^= 1;
    const DictionaryPtr other = make_dictionary(other_bytes);
    const DictionaryPtr empty = make_dictionary({});
    const Bytes content = message(2 * kMinBlockSize);
    // A frame without a dictionary before it, which decodes whole first.
    const Bytes plain = compress(sample(500), options(6, kMinBlockSize, 1), nullptr);
    Bytes stream = compress(content, options(6, kMinBlockSize, 1), dictionary.get());
    stream.insert(stream.begin(), plain.begin(), plain.end());
    // An empty dictionary counts as none, so it gets the same error as a null pointer. A mismatch
    // is reported when a dictionary with content has the wrong id.
    const struct {
        const zeltra_dictionary* given;
        zeltra_error error;
    } cases[] = {
        {nullptr, ZELTRA_ERROR_DICTIONARY_NEEDED},
        {empty.get(), ZELTRA_ERROR_DICTIONARY_NEEDED},
        {other.get(), ZELTRA_ERROR_DICTIONARY_MISMATCH},
    };
    for (const auto& c : cases) {
        // The capacity exceeds both contents together, so a lack of room cannot be what stops the
        // decoder. Exactly the 500 bytes of the plain frame may come out.
        const Decoded decoded = decode(stream, c.given, stream.size() + content.size());
        EXPECT_EQ(zeltra_get_error_code(decoded.result), c.error);
        EXPECT_EQ(decoded.content, sample(500));
    }
    // This call takes no dictionary at all. The buffer would hold both frames' content, so the
    // error must come from the dictionary and not from the output size.
    Bytes out(content.size() + 500);
    EXPECT_EQ(zeltra_get_error_code(zeltra_frame_decompress(out.data(), out.size(), stream.data(), stream.size())),
              ZELTRA_ERROR_DICTIONARY_NEEDED);
    EXPECT_STREQ(zeltra_error_string(decode(stream, nullptr, 1 << 20).result), "the frame needs a dictionary");
    EXPECT_STREQ(zeltra_error_string(decode(stream, other.get(), 1 << 20).result), "wrong dictionary for the frame");
}

TEST(DictionaryFrames, FramesWithoutOneAreUnchangedAndDecodeWithAny) {
    const Bytes content = message(100000);
    const DictionaryPtr dictionary = make_dictionary(sample(20000));
    const DictionaryPtr empty = make_dictionary({});
    const zeltra_frame_options o = options(6, kMinBlockSize, 1, content.size());
    Bytes one_call(zeltra_frame_bound(content.size(), kMinBlockSize));
    zeltra_frame_options plain = o;
    zeltra_encoder* e = zeltra_encoder_create(&plain);
    zeltra_out_buffer out = {one_call.data(), one_call.size(), 0};
    zeltra_in_buffer in = {content.data(), content.size(), 0};
    // Repeats ZELTRA_END until the encoder returns 0, which says that the frame is fully written.
    // The output was sized by zeltra_frame_bound, so it has room for all of it.
    while (zeltra_encoder_compress(e, &out, &in, ZELTRA_END) != 0) {
    }
    zeltra_encoder_free(e);
    one_call.resize(out.pos);
    // The streaming encoder's frame is the reference: a context with an empty dictionary and one
    // with none must both give the same bytes, without the dictionary flag or an id.
    EXPECT_EQ(compress(content, o, empty.get()), one_call);
    EXPECT_EQ(compress(content, o, nullptr), one_call);
    EXPECT_EQ(one_call[5], kFlagContentSize);
    // A dictionary set on the decoder must not disturb a frame that names none.
    const Decoded decoded = decode(one_call, dictionary.get(), content.size());
    EXPECT_EQ(decoded.result, 0u);
    EXPECT_EQ(decoded.content, content);
}

}  // namespace
}  // namespace zeltra::frame

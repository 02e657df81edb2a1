// Range reads through zeltra_index: from a seek table the encoder wrote,
// from a walk when there is none or the table is damaged or lies, over
// streams of one or several frames, frames made with a dictionary and
// compact frames; each read against the content.
#include <gtest/gtest.h>
#include <zeltra_frame.h>

#include <memory>
#include <string>
#include <vector>

#include "frame/frame_format.h"
#include "frame/little_endian.h"
#include "frame/seek_table.h"
#include "support/frame_samples.h"

namespace zeltra::frame {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A source in memory that counts the reads made of it.
struct Source {
    Bytes bytes;
    size_t reads = 0;
};

size_t read_source(void* opaque, void* dst, size_t size, uint64_t offset) {
    Source& source = *static_cast<Source*>(opaque);
    ++source.reads;
    if (offset > source.bytes.size()) return 0;
    const size_t n = std::min<size_t>(size, source.bytes.size() - static_cast<size_t>(offset));
    std::copy_n(source.bytes.begin() + static_cast<std::ptrdiff_t>(offset), n, static_cast<uint8_t*>(dst));
    return n;
}

// Compressible text, then noise that is stored raw, over several blocks of
// 64 KiB and a short last one.
Bytes content() {
    Bytes all = frame_test::sample(3 * kMinBlockSize + 1000);
    const Bytes noise = frame_test::noise(kMinBlockSize + 5000);
    all.insert(all.end(), noise.begin(), noise.end());
    return all;
}

// The content written with a flush after each cut (several frames), with or
// without a seek table.
Bytes encode(const Bytes& content, bool table, const std::vector<size_t>& cuts = {},
             const zeltra_dictionary* dictionary = nullptr) {
    zeltra_frame_options options = frame_test::options(3, kMinBlockSize, 2);
    options.seek_table = table ? 1 : 0;
    options.dictionary = dictionary;
    zeltra_encoder* const e = zeltra_encoder_create(&options);
    Bytes out(zeltra_frame_bound(content.size(), kMinBlockSize) + 1024 * (cuts.size() + 1));
    zeltra_out_buffer o{out.data(), out.size(), 0};
    size_t from = 0;
    std::vector<size_t> ends = cuts;
    ends.push_back(content.size());
    for (size_t i = 0; i < ends.size(); ++i) {
        zeltra_in_buffer in{content.data() + from, ends[i] - from, 0};
        const zeltra_end_op op = i + 1 == ends.size() ? ZELTRA_END : ZELTRA_FLUSH;
        size_t left;
        do left = zeltra_encoder_compress(e, &o, &in, op);
        while (left != 0 && !zeltra_is_error(left));
        EXPECT_EQ(left, 0u) << zeltra_error_string(left);
        from = ends[i];
    }
    zeltra_encoder_free(e);
    out.resize(o.pos);
    return out;
}

struct Loaded {
    zeltra_index* index = zeltra_index_create();
    Source source;
    size_t result = 0;
    explicit Loaded(Bytes bytes) : source{std::move(bytes)} {
        result = zeltra_index_load(index, read_source, &source, source.bytes.size());
    }
    ~Loaded() { zeltra_index_free(index); }
    zeltra_index_info info() const {
        zeltra_index_info i{};
        zeltra_index_get_info(index, &i);
        return i;
    }
};

// Every range in the table reads as the content's bytes.
void expect_ranges_read(Loaded& loaded, const Bytes& expected) {
    ASSERT_EQ(loaded.result, 0u) << zeltra_error_string(loaded.result);
    ASSERT_EQ(loaded.info().content_size, expected.size());
    const uint64_t n = expected.size();
    const struct {
        uint64_t offset, size;
    } ranges[] = {{0, 1},           {n - 1, 1},  {0, n},         {kMinBlockSize - 3, 6}, {kMinBlockSize, kMinBlockSize},
                  {100, 3 * kMinBlockSize}, {n - 10, 100}, {5, 0},         {n, 10},          {n + 5, 10}};
    for (const auto& range : ranges) {
        Bytes got(static_cast<size_t>(range.size) + 1, 0xEE);
        const size_t r = zeltra_index_read(loaded.index, got.data(), static_cast<size_t>(range.size), range.offset);
        ASSERT_FALSE(zeltra_is_error(r)) << zeltra_error_string(r);
        const uint64_t want = range.offset >= n ? 0 : std::min(range.size, n - range.offset);
        ASSERT_EQ(r, want) << range.offset;
        EXPECT_TRUE(std::equal(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(r),
                               expected.begin() + static_cast<std::ptrdiff_t>(std::min(range.offset, n))))
            << range.offset << "+" << range.size;
        EXPECT_EQ(got[r], 0xEE) << "wrote past the range";
    }
}

TEST(RangeRead, FromTableOrWalkOverOneOrSeveralFrames) {
    const Bytes expected = content();
    for (const bool table : {true, false}) {
        // Frames of 1000 bytes, 64 KiB - 993, 64 KiB - 7, and 3 blocks.
        const struct {
            std::vector<size_t> cuts;
            uint64_t blocks;
        } streams[] = {{{}, 5}, {{1000, kMinBlockSize + 7, 2 * kMinBlockSize}, 6}};
        for (const auto& stream : streams) {
            Loaded loaded(encode(expected, table, stream.cuts));
            EXPECT_EQ(loaded.info().table_size != 0, table);
            EXPECT_EQ(loaded.info().blocks, stream.blocks);
            expect_ranges_read(loaded, expected);
            // The stream with its table still decodes whole.
            Bytes whole(expected.size());
            EXPECT_EQ(zeltra_frame_decompress(whole.data(), whole.size(), loaded.source.bytes.data(),
                                              loaded.source.bytes.size()),
                      expected.size());
        }
    }
}

TEST(RangeRead, SameBytesAndFaultsOnAnyNumberOfThreads) {
    const Bytes expected = content();
    Bytes damaged = encode(expected, true);
    damaged[10 + 4 + 200] ^= 0x55;  // inside the first, compressed block
    for (const unsigned threads : {1u, 2u, 3u, 0u}) {
        SCOPED_TRACE(threads);
        for (const bool table : {true, false}) {
            Loaded loaded(encode(expected, table, {kMinBlockSize + 7}));
            ASSERT_EQ(zeltra_index_set_threads(loaded.index, threads), 0u);
            expect_ranges_read(loaded, expected);
        }
        // The first block's fault, whichever block a thread finishes first;
        // the ranges after it still read.
        Loaded loaded(damaged);
        ASSERT_EQ(zeltra_index_set_threads(loaded.index, threads), 0u);
        Bytes got(expected.size());
        EXPECT_EQ(zeltra_get_error_code(zeltra_index_read(loaded.index, got.data(), got.size(), 0)),
                  ZELTRA_ERROR_DAMAGED_BLOCK);
        EXPECT_EQ(zeltra_index_read(loaded.index, got.data(), got.size(), kMinBlockSize), got.size() - kMinBlockSize);
        EXPECT_TRUE(std::equal(got.begin(), got.end() - kMinBlockSize, expected.begin() + kMinBlockSize));
    }
    EXPECT_TRUE(zeltra_is_error(zeltra_index_set_threads(nullptr, 1)));
}

TEST(RangeRead, TableCostsTwoReadsAndASmallRangeOneBlock) {
    const Bytes expected = content();
    Loaded loaded(encode(expected, true));
    EXPECT_EQ(loaded.source.reads, 2u);  // the footer, then the table
    loaded.source.reads = 0;
    uint8_t got[100];
    EXPECT_EQ(zeltra_index_read(loaded.index, got, sizeof got, 2 * kMinBlockSize + 50), sizeof got);
    EXPECT_EQ(loaded.source.reads, 1u);
    EXPECT_EQ(loaded.info().blocks_decoded, 1u);
    EXPECT_TRUE(std::equal(got, got + sizeof got, expected.begin() + 2 * kMinBlockSize + 50));
    // Reads one after another decode each block once: the next range
    // starts in the block the last one ended in.
    Bytes rest(kMinBlockSize);
    for (const uint64_t at : {2 * kMinBlockSize + 150, 3 * kMinBlockSize + 150}) {
        EXPECT_EQ(zeltra_index_read(loaded.index, rest.data(), rest.size(), at), rest.size());
        EXPECT_TRUE(std::equal(rest.begin(), rest.end(), expected.begin() + static_cast<std::ptrdiff_t>(at)));
    }
    EXPECT_EQ(loaded.source.reads, 3u);
    EXPECT_EQ(loaded.info().blocks_decoded, 3u);
    // A range that ends in the kept block (the fifth) keeps it, though it
    // decodes the fourth for its start.
    EXPECT_EQ(zeltra_index_read(loaded.index, rest.data(), rest.size(), 3 * kMinBlockSize + 10), rest.size());
    EXPECT_EQ(zeltra_index_read(loaded.index, got, sizeof got, 4 * kMinBlockSize + 20), sizeof got);
    EXPECT_EQ(loaded.info().blocks_decoded, 4u);
}

TEST(RangeRead, DamagedOrLyingTablesFallBackToTheWalk) {
    const Bytes expected = content();
    const Bytes good = encode(expected, true, {kMinBlockSize + 7});
    const size_t table_at =
        good.size() - kSkippableHeaderSize - load_le32(&good[good.size() - 12]) * kSeekEntrySize - kSeekFooterSize;
    ASSERT_EQ(good[table_at], 0x80 | kSeekTableVariant);
    std::vector<SeekEntry> entries;
    ASSERT_TRUE(decode_seek_table(good.data() + table_at, good.size() - table_at, table_at, entries));
    // A table of sound form whose entries lie: the first block's content
    // and the second's swapped with a gap, the sums kept.
    const auto relisted = [&](const std::vector<SeekEntry>& lies) {
        Bytes stream(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(table_at));
        const Bytes table = encode_seek_table(lies);
        stream.insert(stream.end(), table.begin(), table.end());
        return stream;
    };
    std::vector<SeekEntry> wrong_content = entries;
    std::swap(wrong_content[1].content, wrong_content[2].content);
    wrong_content[1].content += 1;
    wrong_content[2].content -= 1;
    std::vector<SeekEntry> shifted = entries;
    shifted[0].stored += 1;
    shifted[1].stored -= 1;

    Bytes bad_checksum = good, huge_count = good, cut_table = good;
    bad_checksum[bad_checksum.size() - 8] ^= 1;
    store_le32(huge_count.data() + huge_count.size() - 12, 0x7FFFFFFF);
    cut_table.erase(cut_table.end() - 20, cut_table.end() - 12);
    const struct {
        const char* name;
        Bytes stream;
        bool table_used;
    } cases[] = {{"checksum", bad_checksum, false},  {"count beyond the file", huge_count, false},
                 {"cut", cut_table, false},           {"contents", relisted(wrong_content), true},
                 {"offsets", relisted(shifted), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Loaded loaded(c.stream);
        // Streams whose table is damaged are not whole streams to the walk
        // when the damage is in the skippable frame's own length.
        if (loaded.result != 0) {
            EXPECT_FALSE(c.table_used);
            continue;
        }
        EXPECT_EQ(loaded.info().table_size != 0, c.table_used);
        expect_ranges_read(loaded, expected);
        EXPECT_EQ(loaded.info().table_size, 0u);
    }
}

TEST(RangeRead, WalkRefusesDamagedAndCutStreams) {
    const Bytes stream = encode(content(), false);
    Loaded cut(Bytes(stream.begin(), stream.end() - 5));
    EXPECT_STREQ(zeltra_error_string(cut.result), "unexpected end of input");
    Bytes prefix = stream;
    prefix.at(12) |= 0x10;  // the first block's stored length: above the block size
    Loaded damaged(prefix);
    EXPECT_EQ(zeltra_get_error_code(damaged.result), ZELTRA_ERROR_DAMAGED_BLOCK);
    Loaded empty(Bytes{});
    EXPECT_STREQ(zeltra_error_string(empty.result), "not a zeltra file");
}

TEST(RangeRead, DamagedBlockPayloadFailsTheRead) {
    const Bytes expected = content();
    Bytes stream = encode(expected, true);
    stream[10 + 4 + 200] ^= 0x55;  // inside the first, compressed block
    Loaded loaded(stream);
    ASSERT_EQ(loaded.result, 0u);
    uint8_t got[10];
    EXPECT_EQ(zeltra_get_error_code(zeltra_index_read(loaded.index, got, sizeof got, 0)), ZELTRA_ERROR_DAMAGED_BLOCK);
    EXPECT_EQ(zeltra_index_read(loaded.index, got, sizeof got, kMinBlockSize), sizeof got);

    // A prefix that no longer agrees with the table sends the index to a
    // walk, which refuses the stream: every read after says so.
    Bytes bad_prefix = encode(expected, true);
    bad_prefix.at(12) |= 0x10;
    Loaded walked(bad_prefix);
    ASSERT_EQ(walked.result, 0u);
    for (const uint64_t offset : {uint64_t{0}, uint64_t{kMinBlockSize}}) {
        EXPECT_EQ(zeltra_get_error_code(zeltra_index_read(walked.index, got, sizeof got, offset)),
                  ZELTRA_ERROR_DAMAGED_BLOCK);
    }
}


struct DictionaryFree {
    void operator()(zeltra_dictionary* d) const { zeltra_dictionary_free(d); }
};
using DictionaryPtr = std::unique_ptr<zeltra_dictionary, DictionaryFree>;

DictionaryPtr make_dictionary(const Bytes& bytes) {
    return DictionaryPtr(zeltra_dictionary_create(bytes.data(), bytes.size()));
}

// A read of the whole content that must fail with error; writing nothing
// when the refusal comes before any block decodes.
void expect_refused(Loaded& loaded, size_t size, zeltra_error error, bool before_decoding) {
    Bytes got(size, 0xEE);
    EXPECT_EQ(zeltra_get_error_code(zeltra_index_read(loaded.index, got.data(), got.size(), 0)), error);
    if (before_decoding) {
        EXPECT_EQ(got, Bytes(size, 0xEE)) << "wrote before the refusal";
    }
}

TEST(RangeRead, FramesMadeWithADictionary) {
    const Bytes expected = content();
    const DictionaryPtr dictionary = make_dictionary(frame_test::sample(20000));
    const DictionaryPtr other = make_dictionary(frame_test::sample(20001));
    for (const bool table : {true, false}) {
        SCOPED_TRACE(table);
        // Two frames: the ranges cross the edge of their blocks.
        Loaded loaded(encode(expected, table, {kMinBlockSize + 7}, dictionary.get()));
        EXPECT_EQ(loaded.info().table_size != 0, table);
        // Without a dictionary, a table's frames are known to need one
        // only once a block has failed to decode without it.
        expect_refused(loaded, expected.size(), ZELTRA_ERROR_DICTIONARY_NEEDED, !table);
        const size_t reads = loaded.source.reads;
        expect_refused(loaded, expected.size(), ZELTRA_ERROR_DICTIONARY_NEEDED, true);
        // That header, once read, is not read again.
        EXPECT_EQ(loaded.source.reads, reads);
        ASSERT_EQ(zeltra_index_set_dictionary(loaded.index, other.get()), 0u);
        expect_refused(loaded, expected.size(), ZELTRA_ERROR_DICTIONARY_MISMATCH, true);
        ASSERT_EQ(zeltra_index_set_dictionary(loaded.index, dictionary.get()), 0u);
        expect_ranges_read(loaded, expected);
        // The same dictionary is no harm to frames made without one.
        Loaded plain(encode(expected, table));
        ASSERT_EQ(zeltra_index_set_dictionary(plain.index, dictionary.get()), 0u);
        expect_ranges_read(plain, expected);
    }
    EXPECT_TRUE(zeltra_is_error(zeltra_index_set_dictionary(nullptr, nullptr)));
}

// A compact frame (compressed, or stored raw), then a normal frame, then a
// compact frame with a dictionary: each range against their contents.
TEST(RangeRead, CompactFramesAmongOthers) {
    const DictionaryPtr dictionary = make_dictionary(frame_test::sample(20000));
    const auto compact = [](const Bytes& content, const zeltra_dictionary* d) {
        zeltra_frame_options o;
        zeltra_frame_options_default(&o);
        o.threads = 1;
        o.compact = 1;
        o.dictionary = d;
        zeltra_context* c = zeltra_context_create(&o);
        Bytes frame(zeltra_frame_bound(content.size(), 0));
        const size_t n = zeltra_context_compress(c, frame.data(), frame.size(), content.data(), content.size());
        zeltra_context_free(c);
        EXPECT_FALSE(zeltra_is_error(n));
        frame.resize(zeltra_is_error(n) ? 0 : n);
        return frame;
    };
    const Bytes text = frame_test::sample(40000), raw = frame_test::noise(3000), normal = content();
    Bytes stream = compact(text, nullptr), expected = text;
    const Bytes pieces[][2] = {{compact(raw, nullptr), raw}, {encode(normal, false), normal},
                               {compact(text, dictionary.get()), text}};
    for (const auto& piece : pieces) {
        stream.insert(stream.end(), piece[0].begin(), piece[0].end());
        expected.insert(expected.end(), piece[1].begin(), piece[1].end());
    }
    ASSERT_EQ(stream[5], kFlagCompact);
    Loaded loaded(stream);
    ASSERT_EQ(loaded.result, 0u) << zeltra_error_string(loaded.result);
    EXPECT_EQ(loaded.info().blocks, 3 + 5u);
    expect_refused(loaded, expected.size(), ZELTRA_ERROR_DICTIONARY_NEEDED, true);
    ASSERT_EQ(zeltra_index_set_dictionary(loaded.index, dictionary.get()), 0u);
    expect_ranges_read(loaded, expected);
    // Across the edges between the frames.
    for (const uint64_t at : {uint64_t{text.size()} - 5, uint64_t{text.size() + raw.size()} - 5,
                              uint64_t{expected.size() - text.size()} - 5}) {
        uint8_t got[10];
        EXPECT_EQ(zeltra_index_read(loaded.index, got, sizeof got, at), sizeof got);
        EXPECT_TRUE(std::equal(got, got + sizeof got, expected.begin() + static_cast<std::ptrdiff_t>(at))) << at;
    }

    // A compact frame's content goes out only once its checksum matched.
    for (const bool in_checksum : {true, false}) {
        Bytes damaged = compact(text, nullptr);
        damaged[in_checksum ? damaged.size() - 1 : 20] ^= 1;
        Loaded bad(damaged);
        ASSERT_EQ(bad.result, 0u);
        expect_refused(bad, 100, in_checksum ? ZELTRA_ERROR_CHECKSUM_MISMATCH : ZELTRA_ERROR_DAMAGED_BLOCK, true);
    }
}

}  // namespace
}  // namespace zeltra::frame

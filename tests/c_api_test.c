/* The C interface, compiled as C99: each entry point once, on a buffer whose
 * repeat lies beyond level 1's window but within level 9's. Includes the
 * header as an installed program does; the consumer check builds this same
 * file against an installed library through pkg-config. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <zeltra.h>

#include "support/c_check.h"

enum { kHalf = 6000, kSize = 2 * kHalf };

static int live_tables = 0;
static int progress_calls = 0;

static void* counting_alloc(uint32_t n) {
    ++live_tables;
    return malloc(n);
}

static bool counting_free(void* pointer) {
    --live_tables;
    free(pointer);
    return true;
}

static bool counting_progress(uint32_t coded, uint32_t written) {
    (void)coded;
    (void)written;
    ++progress_calls;
    return true;
}

/* Words picked by a fixed generator, then the same 6000 bytes once more. */
static void make_input(uint8_t* input) {
    static const char* const words[] = {"block ", "codec ", "window ", "match ", "literal ",
                                        "offset ", "stream ", "token "};
    uint32_t state = 12345;
    uint32_t n = 0;
    while (n < kHalf) {
        state = state * 1103515245u + 12345u;
        const char* word = words[(state >> 16) % 8];
        for (size_t i = 0; word[i] != '\0' && n < kHalf; ++i) input[n++] = (uint8_t)word[i];
    }
    memcpy(input + kHalf, input, kHalf);
}

/* Each decoder gives back the input, also in place. */
static void check_decoders(const uint8_t* block, uint32_t length, const uint8_t* input) {
    uint8_t* output = malloc(kSize);
    CHECK(zeltra_get_uncompressed_size(block) == kSize);

    memset(output, 0, kSize);
    CHECK(zeltra_decompress_fast(block, output) == kSize && memcmp(output, input, kSize) == 0);
    memset(output, 0, kSize);
    CHECK(zeltra_decompress_small(block, output) == kSize && memcmp(output, input, kSize) == 0);
    memset(output, 0, kSize);
    CHECK(zeltra_decompress_bounded(block, length, output, kSize) == kSize &&
          memcmp(output, input, kSize) == 0);
    /* Without the word that holds its end the block is refused. */
    CHECK(zeltra_decompress_bounded(block, length - 1, output, kSize) == 0);
    free(output);

    /* In place: the block at the end of a buffer larger by the margin. */
    const uint32_t margin = zeltra_decompress_inplace_margin(block, length);
    CHECK(zeltra_decompress_inplace_margin(block, length - 1) == 0xFFFFFFFFu);
    CHECK(margin != 0xFFFFFFFFu);
    if (margin == 0xFFFFFFFFu) return;
    uint8_t* buffer = malloc(kSize + margin);
    memcpy(buffer + kSize + margin - length, block, length);
    CHECK(zeltra_decompress_fast(buffer + kSize + margin - length, buffer) == kSize &&
          memcmp(buffer, input, kSize) == 0);
    free(buffer);
}

int main(void) {
    char version[32];
    snprintf(version, sizeof version, "%d.%d.%d", ZELTRA_VERSION_MAJOR, ZELTRA_VERSION_MINOR,
             ZELTRA_VERSION_PATCH);
    CHECK(strcmp(zeltra_version_string(), version) == 0);
    CHECK(strcmp(ZELTRA_VERSION_STRING, version) == 0);

    zeltra_library_info info;
    CHECK(zeltra_get_library_info(&info) == &info);
    CHECK(info.revision_major == 5 && info.revision_minor == 27);
    CHECK(info.fast_decoder_size == 814 && info.small_decoder_size == 468);

    CHECK(zeltra_get_needed_buffer_size(kSize) == kSize + 4);
    CHECK(zeltra_get_uncompressed_size(NULL) == 0);

    uint8_t* input = malloc(kSize);
    uint8_t* block = malloc(zeltra_get_needed_buffer_size(kSize));
    uint8_t* by_level = malloc(zeltra_get_needed_buffer_size(kSize));
    make_input(input);

    /* Level 9: a 1 MiB window, with the checksum. */
    const uint32_t length = zeltra_compress_block(input, kSize, block, 1u << 20, counting_alloc,
                                                  counting_free, counting_progress, 0);
    CHECK(length > ZELTRA_BLOCK_HEADER_SIZE && length < kSize / 2);
    CHECK(live_tables == 0 && progress_calls > 0);
    CHECK(block[6] != 0 || block[7] != 0 || block[8] != 0 || block[9] != 0);
    check_decoders(block, length, input);
    CHECK(zeltra_compress_level(input, kSize, by_level, 9) == length &&
          memcmp(by_level, block, length) == 0);

    /* Level 1: a 4 KiB window, which cannot reach the repeat. */
    const uint32_t level_one = zeltra_compress_block(input, kSize, block, 4096, counting_alloc,
                                                     counting_free, NULL, 0);
    CHECK(level_one > length);
    CHECK(zeltra_compress_level(input, kSize, by_level, 1) == level_one &&
          memcmp(by_level, block, level_one) == 0);

    /* The second half with the first as its dictionary: a block of a few
     * copies, which the fast decoder reads where the dictionary stands
     * before its output, and the bounded one from its own argument. */
    const uint32_t with_dict =
        zeltra_compress_block_dict(input + kHalf, kHalf, block, 1u << 16, counting_alloc,
                                   counting_free, NULL, 0, input, kHalf);
    CHECK(with_dict > ZELTRA_BLOCK_HEADER_SIZE && with_dict < 100 && live_tables == 0);
    CHECK(zeltra_compress_level_dict(input + kHalf, kHalf, by_level, 12, input, kHalf) != 0);
    uint8_t* buffer = malloc(kSize);
    memcpy(buffer, input, kHalf);
    CHECK(zeltra_decompress_fast(block, buffer + kHalf) == kHalf &&
          memcmp(buffer, input, kSize) == 0);
    memset(buffer, 0, kHalf);
    CHECK(zeltra_decompress_bounded_dict(block, with_dict, buffer, kHalf, input, kHalf) == kHalf &&
          memcmp(buffer, input + kHalf, kHalf) == 0);
    CHECK(zeltra_decompress_bounded(block, with_dict, buffer, kHalf) == 0);
    CHECK(zeltra_decoded_size_dict(block, with_dict, kHalf) == kHalf);
    CHECK(zeltra_decoded_size(block, with_dict) == 0xFFFFFFFFu);
    free(buffer);

    CHECK(zeltra_compress_level(input, kSize, by_level, ZELTRA_MIN_LEVEL - 1) == 0);
    CHECK(zeltra_compress_level(input, kSize, by_level, ZELTRA_MAX_LEVEL + 1) == 0);

    /* The input as 12 samples of 1000 bytes trains a dictionary. */
    uint32_t sample_sizes[12];
    for (int i = 0; i < 12; ++i) sample_sizes[i] = kSize / 12;
    const uint32_t trained =
        zeltra_train_dictionary(by_level, ZELTRA_MIN_DICTIONARY_CAPACITY, input, sample_sizes, 12);
    CHECK(trained > 0 && trained <= ZELTRA_MIN_DICTIONARY_CAPACITY);

    free(by_level);
    free(block);
    free(input);
    if (failures == 0) printf("C interface: all checks passed\n");
    return failures == 0 ? 0 : 1;
}

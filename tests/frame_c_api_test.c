/* The frame interface, compiled as C99: a stream compressed and decompressed
 * through small buffers, as the README's loops do, with a stdio file
 * between them; a flush, a context, the queries, and an error's code and
 * text. Includes the header as an installed
 * program does; the consumer check builds this same file against an
 * installed library through pkg-config. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <zeltra_frame.h>

#include "support/c_check.h"

enum { kSize = 300000, kPiece = 4096 };

/* Compresses size bytes, handed over in pieces, into file. */
static int compress_to(FILE* file, const unsigned char* data, size_t size) {
    zeltra_frame_options options;
    zeltra_frame_options_default(&options);
    options.block_size = 64 << 10;
    zeltra_encoder* e = zeltra_encoder_create(&options);
    unsigned char out_bytes[kPiece];
    size_t given = 0;
    size_t left = 1;
    if (e == NULL) return 0;
    while (left != 0) {
        const size_t piece = size - given < kPiece ? size - given : kPiece;
        const zeltra_end_op op = given + piece == size ? ZELTRA_END : ZELTRA_CONTINUE;
        zeltra_in_buffer in = {data + given, piece, 0};
        do {
            zeltra_out_buffer out = {out_bytes, sizeof out_bytes, 0};
            left = zeltra_encoder_compress(e, &out, &in, op);
            if (zeltra_is_error(left)) {
                fprintf(stderr, "compress: %s\n", zeltra_error_string(left));
                zeltra_encoder_free(e);
                return 0;
            }
            fwrite(out_bytes, 1, out.pos, file);
        } while (in.pos < in.size || (op == ZELTRA_END && left != 0));
        given += in.pos;
    }
    zeltra_encoder_free(e);
    return 1;
}

/* Decompresses the stream in from into to. */
static int decompress_to(FILE* to, FILE* from) {
    zeltra_decoder* d = zeltra_decoder_create(0, 0);
    unsigned char in_bytes[kPiece];
    unsigned char out_bytes[kPiece];
    size_t got;
    if (d == NULL) return 0;
    /* Any limit lets this small frame through. */
    if (zeltra_decoder_set_memory_limit(d, ZELTRA_DEFAULT_MEMORY_LIMIT / 2) != 0) return 0;
    if (!zeltra_is_error(zeltra_decoder_set_memory_limit(NULL, 0))) return 0;
    do {
        zeltra_in_buffer in = {in_bytes, 0, 0};
        size_t result;
        got = fread(in_bytes, 1, sizeof in_bytes, from);
        in.size = got;
        do {
            zeltra_out_buffer out = {out_bytes, sizeof out_bytes, 0};
            /* At the end of the file, a null input says that it has ended. */
            result = zeltra_decoder_decompress(d, &out, got != 0 ? &in : NULL);
            if (zeltra_is_error(result)) {
                fprintf(stderr, "decompress: %s\n", zeltra_error_string(result));
                zeltra_decoder_free(d);
                return 0;
            }
            fwrite(out_bytes, 1, out.pos, to);
        } while (in.pos < in.size || (got == 0 && result != 0));
    } while (got != 0);
    zeltra_decoder_free(d);
    return 1;
}

/* A log line flushed: what was written so far decodes; the error codes keep
 * their numbers. */
static void flush_context_and_codes(void) {
    static const char line[] = "GET /index.html 200\n";
    unsigned char stream[256];
    char back[64];
    zeltra_frame_options options;
    zeltra_encoder* e;
    zeltra_context* c;
    zeltra_stream_info info;
    zeltra_in_buffer in = {line, sizeof line - 1, 0};
    zeltra_out_buffer out = {stream, sizeof stream, 0};
    size_t n;

    zeltra_frame_options_default(&options);
    e = zeltra_encoder_create(&options);
    CHECK(e != NULL && zeltra_encoder_compress(e, &out, &in, ZELTRA_FLUSH) == 0);
    CHECK(out.pos == 22 + 4 + sizeof line - 1);
    CHECK(zeltra_frame_decompress(back, sizeof back, stream, out.pos) == sizeof line - 1);
    CHECK(zeltra_stream_scan(stream, out.pos, &info) == 0 && info.content_size == sizeof line - 1 && info.frames == 1);
    zeltra_encoder_free(e);

    options.threads = 1;
    c = zeltra_context_create(&options);
    n = zeltra_context_compress(c, stream, sizeof stream, line, sizeof line - 1);
    CHECK(!zeltra_is_error(n) && zeltra_context_decompress(c, back, sizeof back, stream, n) == sizeof line - 1);
    CHECK(zeltra_get_error_code(zeltra_context_decompress(c, back, sizeof back, stream, n - 1)) ==
          ZELTRA_ERROR_UNEXPECTED_END);
    zeltra_context_free(c);

    CHECK(ZELTRA_ERROR_NONE == 0 && ZELTRA_ERROR_NOT_A_FRAME == 1 && ZELTRA_ERROR_DAMAGED_BLOCK == 7 &&
          ZELTRA_ERROR_UNEXPECTED_END == 10 && ZELTRA_ERROR_INVALID_ARGUMENT == 11 &&
          ZELTRA_ERROR_MEMORY_LIMIT == 16 && ZELTRA_ERROR_DICTIONARY_NEEDED == 17 &&
          ZELTRA_ERROR_DICTIONARY_MISMATCH == 18);
}

/* The line again, with a dictionary of lines like it, as a compact frame. */
static void dictionary_and_compact_frame(void) {
    static const char lines[] = "GET /index.html 200\nGET /style.css 200\nGET /index.html 304\n";
    static const char line[] = "GET /index.html 200\n";
    unsigned char stream[256];
    char back[64];
    zeltra_frame_options options;
    zeltra_context* c;
    zeltra_decoder* d;
    zeltra_dictionary* dict = zeltra_dictionary_create(lines, sizeof lines - 1);
    zeltra_out_buffer out = {back, sizeof back, 0};
    zeltra_in_buffer in;
    uint32_t id = 0;
    size_t n;

    CHECK(dict != NULL && zeltra_dictionary_id(dict) != 0);
    zeltra_frame_options_default(&options);
    options.threads = 1;
    options.level = 12;
    options.dictionary = dict;
    options.compact = 1;
    c = zeltra_context_create(&options);
    n = zeltra_context_compress(c, stream, sizeof stream, line, sizeof line - 1);
    /* 18 bytes of fields, the id and a stream of one word: a copy from the dictionary. */
    CHECK(!zeltra_is_error(n) && n == 18 + 4 + 4);
    CHECK(zeltra_frame_dictionary_id(stream, n, &id) == 1 && id == zeltra_dictionary_id(dict));
    CHECK(zeltra_context_decompress(c, back, sizeof back, stream, n) == sizeof line - 1);
    CHECK(memcmp(back, line, sizeof line - 1) == 0);
    CHECK(zeltra_get_error_code(zeltra_frame_decompress(back, sizeof back, stream, n)) ==
          ZELTRA_ERROR_DICTIONARY_NEEDED);
    zeltra_context_free(c);

    d = zeltra_decoder_create(1, 0);
    in.src = stream;
    in.size = n;
    in.pos = 0;
    CHECK(zeltra_decoder_set_dictionary(d, dict) == 0 && zeltra_decoder_decompress(d, &out, &in) == 0);
    CHECK(out.pos == sizeof line - 1);
    zeltra_decoder_free(d);
    zeltra_dictionary_free(dict);
}

int main(void) {
    unsigned char* data = malloc(kSize);
    unsigned char* back = malloc(kSize);
    unsigned char frame[64];
    FILE* file = tmpfile();
    FILE* content = tmpfile();
    size_t i;
    for (i = 0; i < kSize; ++i) data[i] = (unsigned char)("to be or not to be, "[i % 20] + (i / 5000) % 3);

    CHECK(file != NULL && content != NULL && compress_to(file, data, kSize));
    rewind(file);
    CHECK(decompress_to(content, file));
    rewind(content);
    CHECK(fread(back, 1, kSize, content) == kSize && fgetc(content) == EOF && memcmp(data, back, kSize) == 0);
    fclose(content);
    fclose(file);

    /* A frame of three bytes, known in size, then the same cut short. */
    CHECK(zeltra_frame_compress(frame, sizeof frame, "abc", 3, 6) == 37);
    CHECK(zeltra_frame_content_size(frame, 37) == 3);
    CHECK(zeltra_frame_decompress(back, kSize, frame, 37) == 3 && memcmp(back, "abc", 3) == 0);
    CHECK(strcmp(zeltra_error_string(zeltra_frame_decompress(back, kSize, frame, 30)),
                 "unexpected end of input") == 0);

    flush_context_and_codes();
    dictionary_and_compact_frame();

    free(back);
    free(data);
    if (failures == 0) printf("frame C interface: %d bytes round trip through a stream\n", kSize);
    return failures == 0 ? 0 : 1;
}

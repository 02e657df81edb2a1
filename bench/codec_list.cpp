/*
 * Builds the list of codecs in a fixed order: memcpy, ZELTRA at the requested levels, then the
 * peers. Each peer ends up in exactly one of two places, with its codecs in codecs or its name in
 * missing_peers, depending on a macro set at build time.
 */
#include "bench/codec_list.h"

#include <iterator>

#include "bench/memcpy_codec.h"
#include "bench/peer_codecs.h"
#include "bench/zeltra_codec.h"

namespace bench {
namespace {

void append(Codecs& to, Codecs from) {
    // Codecs holds unique_ptrs, which cannot be copied, so the elements are moved out of the
    // by-value parameter.
    to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
}

}  // namespace

CodecList make_codec_list(const std::vector<int>& zeltra_levels) {
    CodecList list;
    list.codecs.push_back(make_memcpy_codec());
    append(list.codecs, make_zeltra_codecs(zeltra_levels));
    // CMake defines ZELTRA_BENCH_HAVE_<PEER> for each peer library it found.
#ifdef ZELTRA_BENCH_HAVE_ZLIB
    append(list.codecs, make_zlib_codecs());
#else
    // The factory is named only in the other branch, so a build without the library links without
    // it.
    list.missing_peers.push_back("zlib");
#endif
#ifdef ZELTRA_BENCH_HAVE_LIBDEFLATE
    append(list.codecs, make_libdeflate_codecs());
#else
    list.missing_peers.push_back("libdeflate");
#endif
#ifdef ZELTRA_BENCH_HAVE_LZ4
    append(list.codecs, make_lz4_codecs());
#else
    list.missing_peers.push_back("lz4");
#endif
#ifdef ZELTRA_BENCH_HAVE_ZSTD
    append(list.codecs, make_zstd_codecs());
#else
    list.missing_peers.push_back("zstd");
#endif
#ifdef ZELTRA_BENCH_HAVE_XZ
    append(list.codecs, make_xz_codecs());
#else
    list.missing_peers.push_back("xz");
#endif
#ifdef ZELTRA_BENCH_HAVE_BROTLI
    append(list.codecs, make_brotli_codecs());
#else
    list.missing_peers.push_back("brotli");
#endif
    return list;
}

}  // namespace bench

#include "frame_functions.h"

#include <algorithm>

#include "frame_calls.h"
#include "frame_errors.h"
#include "frame_options.h"
#include "input_buffer.h"

namespace zeltra::python {
namespace {

// The first room for the content: the size in the first frame's header,
// but no more than a few times the input at first, so that a header that
// claims much does not take much; the output grows from there.
constexpr std::size_t kFirstRatio = 4;
constexpr std::size_t kFirstExtra = 1 << 20;

PyObject* compress(PyObject*, PyObject* args, PyObject* kwargs) {
    static const char* keywords[] = {"data", "level", "threads", "block_size", nullptr};
    InputBuffer data;
    int level = kDefaultFrameLevel;
    int threads = 0;
    PyObject* block_size = Py_None;
    zeltra_frame_options options;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "y*|i$iO:compress", keyword_list(keywords), data.view(),
                                     &level, &threads, &block_size) ||
        !make_frame_options(level, threads, block_size, &options)) {
        return nullptr;
    }
    // The content size goes into the header, as the zeltra tool writes it
    // for a file.
    options.content_size = data.size();
    const std::size_t bound = zeltra_frame_bound(options.content_size, options.block_size);
    if (zeltra_is_error(bound)) return PyErr_NoMemory();
    const Encoder encoder(zeltra_encoder_create(&options));
    if (encoder == nullptr) return PyErr_NoMemory();
    StreamOutput frame;
    zeltra_in_buffer in{data.data(), data.size(), 0};
    // All the content first, then the end: the encoder may fail a frame with
    // "content size mismatch" when ZELTRA_END comes with input it cannot
    // take at once.
    if (!frame.make_room(bound) || !run_encoder(encoder.get(), in, ZELTRA_CONTINUE, frame) ||
        !run_encoder(encoder.get(), in, ZELTRA_END, frame)) {
        return nullptr;
    }
    return frame.finish();
}

PyObject* decompress(PyObject*, PyObject* args, PyObject* kwargs) {
    static const char* keywords[] = {"data", "max_block_size", "memory_limit", nullptr};
    InputBuffer data;
    PyObject* max_block_size = Py_None;
    PyObject* memory_limit = Py_None;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "y*|$OO:decompress", keyword_list(keywords), data.view(),
                                     &max_block_size, &memory_limit)) {
        return nullptr;
    }
    const std::uint64_t declared = zeltra_frame_content_size(data.data(), data.size());
    const std::uint64_t guess = std::uint64_t{data.size()} * kFirstRatio + kFirstExtra;
    const auto first_output = static_cast<std::size_t>(std::min(declared, guess));
    const Decoder decoder(make_decoder(0, max_block_size, memory_limit));
    if (decoder == nullptr) return nullptr;
    StreamOutput content;
    zeltra_in_buffer in{data.data(), data.size(), 0};
    if (!content.make_room(first_output) || !run_decoder_to_end(decoder.get(), in, content)) return nullptr;
    return content.finish();
}

PyMethodDef frame_methods[] = {
    {"compress", as_method(compress), METH_VARARGS | METH_KEYWORDS,
     "compress(data, level=6, *, threads=0, block_size=None)\n--\n\n"
     "Compress data into one .zlt frame, with its size in the header: the same\n"
     "bytes as `zeltra -LEVEL` writes for a file of data. level is 1 to 12;\n"
     "threads is the number of worker threads (0: one per usable CPU); block_size\n"
     "is 65536 to 268435456 bytes (None: 1 MiB)."},
    {"decompress", as_method(decompress), METH_VARARGS | METH_KEYWORDS,
     "decompress(data, *, max_block_size=None, memory_limit=None)\n--\n\n"
     "Decompress every .zlt frame in data, one after another, on all usable\n"
     "CPUs. Raises ZeltraError for damaged, cut or foreign data, for bytes\n"
     "after the last frame, for a frame whose block size is above\n"
     "max_block_size (None: 256 MiB), and when the blocks would need more\n"
     "than memory_limit bytes even one at a time (None: 1 GiB; 0: no limit);\n"
     "fewer blocks are decoded at once before that."},
    {nullptr, nullptr, 0, nullptr}};

}  // namespace

bool add_frame_functions(PyObject* module) { return PyModule_AddFunctions(module, frame_methods) == 0; }

}  // namespace zeltra::python

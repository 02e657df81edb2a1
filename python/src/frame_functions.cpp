/*
 * Runs one-shot compression and decompression from Python arguments to a finished result. Both
 * functions go the same way: parse the arguments, check them and build the library's settings,
 * give each library object to an owner that frees it on return, then hand the codec and the input
 * view to compress_whole or decompress_whole. A failed step returns null with its exception set.
 */
#include "frame_functions.h"

#include "frame_calls.h"
#include "frame_options.h"
#include "input_buffer.h"

namespace zeltra::python {
namespace {

PyObject* compress(PyObject*, PyObject* args, PyObject* kwargs) {
    static const char* keywords[] = {"data", "level", "threads", "block_size", "seekable", "zdict", "compact",
                                     nullptr};
    // Declared before the parse so that its destructor releases the view on each return, also when
    // the data was taken but a later argument is refused.
    InputBuffer data;
    int level = kDefaultFrameLevel;
    int threads = kAllCpus;
    PyObject* block_size = Py_None;
    int seekable = 0;
    PyObject* zdict = Py_None;
    int compact = 0;
    zeltra_frame_options options;
    // Needs no freeing on the failure path: make_dictionary is last in the chain below, so when an
    // earlier check fails it hasn't run, and when it fails itself it leaves null here.
    zeltra_dictionary* made = nullptr;
    // Only level may also be given by position; what follows the $ is taken by keyword alone.
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "y*|i$iOpOp:compress", keyword_list(keywords), data.view(),
                                     &level, &threads, &block_size, &seekable, &zdict, &compact) ||
        !make_frame_options(level, threads, block_size, &options) || !make_dictionary(zdict, &made)) {
        return nullptr;
    }
    options.seek_table = seekable;
    // The options only borrow this pointer. Locals are destroyed in reverse order, so the encoder,
    // declared later, goes before the dictionary it was created with.
    const Dictionary dictionary(made);
    options.dictionary = dictionary.get();
    options.compact = compact != 0;
    // The content size goes into the header, as the zeltra tool writes it
    // for a file.
    options.content_size = data.size();
    const Encoder encoder(zeltra_encoder_create(&options));
    if (encoder == nullptr) return PyErr_NoMemory();
    return compress_whole(encoder.get(), data, options.block_size);
}

PyObject* decompress(PyObject*, PyObject* args, PyObject* kwargs) {
    static const char* keywords[] = {"data", "max_block_size", "memory_limit", "zdict", nullptr};
    InputBuffer data;
    PyObject* max_block_size = Py_None;
    PyObject* memory_limit = Py_None;
    PyObject* zdict = Py_None;
    zeltra_dictionary* made = nullptr;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "y*|$OOO:decompress", keyword_list(keywords), data.view(),
                                     &max_block_size, &memory_limit, &zdict) ||
        !make_dictionary(zdict, &made)) {
        return nullptr;
    }
    const Dictionary dictionary(made);
    // This 0 is the library's count, meaning every usable CPU, and not the Python argument's 0,
    // which means the caller alone. As in compress, the dictionary is declared first so that it
    // outlives the codec.
    const Decoder decoder(make_decoder(0, max_block_size, memory_limit));
    if (decoder == nullptr) return nullptr;
    // The pointer is null when zdict is None or empty, which leaves the decoder without a
    // dictionary.
    zeltra_decoder_set_dictionary(decoder.get(), dictionary.get());
    return decompress_whole(decoder.get(), data);
}

// In each doc string, the first line up to the -- is the signature that Python's inspect shows, so
// it has to agree with the format string and defaults of the function.
PyMethodDef frame_methods[] = {
    {"compress", as_method(compress), METH_VARARGS | METH_KEYWORDS,
     "compress(data, level=6, *, threads=-1, block_size=None, seekable=False, zdict=None, compact=False)\n--\n\n"
     "Compress data into one .zlt frame, with its size in the header: the same\n"
     "bytes as `zeltra -LEVEL` writes for a file of data. level is 1 to 12;\n"
     "threads is the number of threads at work (-1: one per usable CPU; 0: the\n"
     "caller's alone, as 1); block_size is 65536 to 268435456 bytes (None: 1 MiB);\n"
     "seekable adds a seek table after the frame, for reading ranges of it\n"
     "(ZeltraIndex, read_range()), which readers of earlier releases refuse.\n"
     "zdict, bytes that the decompressing side holds too, is a dictionary that\n"
     "every block may copy from: small data, with little to match within\n"
     "itself, shrinks much more. The frame names it, and only decompress() with\n"
     "the same zdict decodes it. For many messages, ZeltraContext(zdict=...)\n"
     "prepares the dictionary once. compact=True writes data of up to 65535\n"
     "bytes as a compact frame, 26 bytes smaller, which releases before it\n"
     "cannot read."},
    {"decompress", as_method(decompress), METH_VARARGS | METH_KEYWORDS,
     "decompress(data, *, max_block_size=None, memory_limit=None, zdict=None)\n--\n\n"
     "Decompress every .zlt frame in data, one after another, on all usable\n"
     "CPUs. Raises ZeltraError for damaged, cut or foreign data, for bytes\n"
     "after the last frame, for a frame whose block size is above\n"
     "max_block_size (None: 256 MiB), and when the blocks would need more\n"
     "than memory_limit bytes even one at a time (None: 1 GiB; 0: no limit);\n"
     "fewer blocks are decoded at once before that. A frame made with a zdict\n"
     "needs the same one (ErrorCode DICTIONARY_NEEDED, DICTIONARY_MISMATCH)."},
    {nullptr, nullptr, 0, nullptr}};

}  // namespace

bool add_frame_functions(PyObject* module) { return PyModule_AddFunctions(module, frame_methods) == 0; }

}  // namespace zeltra::python

/*
 * Lets Python compress a stream whose content arrives in pieces, by keeping one encoder of the
 * frame library alive between calls. Both compress() and flush() parse their arguments and then go
 * through encode(), which takes the object's lock, runs the encoder and returns the bytes it
 * wrote. The encoder pointer doubles as the state of the object: it is set when construction
 * succeeds and becomes null when the stream ends or a call fails in the library, after which
 * encode() raises ValueError.
 */
#include "compressor.h"

#include <cstddef>

#include "frame_calls.h"
#include "frame_options.h"
#include "input_buffer.h"
#include "object_lock.h"

namespace zeltra::python {
namespace {

// tp_alloc hands this out zeroed, so the destructor can tell what was never created when
// construction stops halfway.
struct CompressorObject {
    PyObject_HEAD
    zeltra_encoder* encoder;  // null once finished
    zeltra_dictionary* dictionary;  // null: none
    PyThread_type_lock lock;
};

// The modes of flush(), with the numbers of the library's zeltra_end_op.
constexpr int kFlushSync = ZELTRA_FLUSH;
constexpr int kFlushFinish = ZELTRA_END;

CompressorObject* as_compressor(PyObject* self) { return reinterpret_cast<CompressorObject*>(self); }

// make_dictionary() comes last in the condition, so a bad level, thread count or block size
// returns before there is anything to free. From then on the local Dictionary owns the result
// until the object takes it over.
PyObject* compressor_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    // The order must match the format string and the addresses after it. Only level may be given
    // by position: the names after the $ are keyword-only.
    static const char* keywords[] = {"level", "threads", "block_size", "seekable", "zdict", nullptr};
    int level = kDefaultFrameLevel;
    int threads = kAllCpus;
    PyObject* block_size = Py_None;
    int seekable = 0;
    PyObject* zdict = Py_None;
    zeltra_frame_options options;
    zeltra_dictionary* made = nullptr;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "|i$iOpO:ZeltraCompressor", keyword_list(keywords), &level,
                                     &threads, &block_size, &seekable, &zdict) ||
        !make_frame_options(level, threads, block_size, &options) || !make_dictionary(zdict, &made)) {
        return nullptr;
    }
    options.seek_table = seekable;
    Dictionary dictionary(made);
    PyObject* const self = type->tp_alloc(type, 0);
    if (self == nullptr) return nullptr;
    CompressorObject* const compressor = as_compressor(self);
    // The object owns the dictionary from here on, so the error path below needs no separate
    // cleanup. The options merely point at it, which is why it has to live as long as the encoder.
    compressor->dictionary = dictionary.release();
    options.dictionary = compressor->dictionary;
    compressor->lock = PyThread_allocate_lock();
    compressor->encoder = zeltra_encoder_create(&options);
    // One test serves both allocations: dropping the only reference runs compressor_dealloc(),
    // which releases whichever of them succeeded.
    if (compressor->lock == nullptr || compressor->encoder == nullptr) {
        Py_DECREF(self);
        return PyErr_NoMemory();
    }
    return self;
}

// The encoder goes before the dictionary it was given. The type is read while self still exists
// and released last, because an instance of a heap type holds a reference to its type.
void compressor_dealloc(PyObject* self) {
    CompressorObject* const compressor = as_compressor(self);
    zeltra_encoder_free(compressor->encoder);
    zeltra_dictionary_free(compressor->dictionary);
    if (compressor->lock != nullptr) PyThread_free_lock(compressor->lock);
    PyTypeObject* const type = Py_TYPE(self);
    type->tp_free(self);
    Py_DECREF(type);
}

// Runs the encoder over data with op; ZELTRA_END frees it afterwards, as it
// does a failed encoder, whose frame is lost.
PyObject* encode(CompressorObject* compressor, const std::uint8_t* data, std::size_t size, zeltra_end_op op) {
    // The GIL is released while the encoder runs, so a second thread can get here in the meantime.
    // The null test must follow the lock, since the thread that held it may have just freed the
    // encoder.
    ObjectLock lock(compressor->lock);
    if (compressor->encoder == nullptr) {
        PyErr_SetString(PyExc_ValueError, "the compressor was finished: its stream is complete");
        return nullptr;
    }
    StreamOutput out;
    zeltra_in_buffer in{data, size, 0};
    const bool done = run_encoder(compressor->encoder, in, op, out);
    if (op == ZELTRA_END || !done) {
        zeltra_encoder_free(compressor->encoder);
        compressor->encoder = nullptr;
    }
    return done ? out.finish() : nullptr;
}

PyObject* compressor_compress(PyObject* self, PyObject* args) {
    InputBuffer data;
    if (!PyArg_ParseTuple(args, "y*:compress", data.view())) return nullptr;
    return encode(as_compressor(self), data.data(), data.size(), ZELTRA_CONTINUE);
}

PyObject* compressor_flush(PyObject* self, PyObject* args) {
    int mode = kFlushFinish;
    if (!PyArg_ParseTuple(args, "|i:flush", &mode)) return nullptr;
    // Checked before the cast below, so that no number from Python other than these two reaches
    // the library as a zeltra_end_op.
    if (mode != kFlushSync && mode != kFlushFinish) {
        PyErr_Format(PyExc_ValueError, "mode must be zeltra.FLUSH_SYNC or zeltra.FLUSH_FINISH, not %d", mode);
        return nullptr;
    }
    return encode(as_compressor(self), nullptr, 0, static_cast<zeltra_end_op>(mode));
}

PyMethodDef compressor_methods[] = {
    {"compress", compressor_compress, METH_VARARGS,
     "compress(data, /)\n--\n\n"
     "Give data to the frame; returns the compressed bytes that are ready,\n"
     "often none: blocks are written as they fill."},
    {"flush", compressor_flush, METH_VARARGS,
     "flush(mode=zeltra.FLUSH_FINISH, /)\n--\n\n"
     "Return the bytes that complete what was given. FLUSH_FINISH ends the\n"
     "stream: the compressor cannot be used afterwards. FLUSH_SYNC ends the\n"
     "frame so far, so that everything given decodes from the bytes returned\n"
     "so far, and the next data starts a new frame: 22 bytes beside the last\n"
     "block, none when nothing came since the last flush."},
    {nullptr, nullptr, 0, nullptr}};

constexpr const char kCompressorDoc[] =
    "ZeltraCompressor(level=6, *, threads=-1, block_size=None, seekable=False, zdict=None)\n--\n\n"
    "Compress a .zlt stream from pieces of content: one frame, or one per\n"
    "flush(FLUSH_SYNC). Its size is not known in advance, so the header has\n"
    "none. level is 1 to 12; threads is the number of threads at work (-1: one\n"
    "per usable CPU; 0: the caller's alone, as 1); block_size is 65536 to\n"
    "268435456 bytes (None: 1 MiB). seekable ends the stream, at FLUSH_FINISH,\n"
    "with a seek table of all its frames' blocks, for reading ranges of it\n"
    "(ZeltraIndex); readers of earlier releases refuse it. zdict is a\n"
    "dictionary, as for compress(). Memory stays at a few blocks per thread\n"
    "however much is given. Threads may share it: their calls take turns.";

PyType_Slot compressor_slots[] = {
    {Py_tp_new, reinterpret_cast<void*>(compressor_new)},
    {Py_tp_dealloc, reinterpret_cast<void*>(compressor_dealloc)},
    {Py_tp_methods, compressor_methods},
    {Py_tp_doc, const_cast<char*>(kCompressorDoc)},
    {0, nullptr}};

// Without Py_TPFLAGS_BASETYPE Python code cannot subclass the type. It needs no garbage collector
// support either, as its fields hold no Python objects.
PyType_Spec compressor_definition = {"zeltra.ZeltraCompressor", sizeof(CompressorObject), 0,
                                     Py_TPFLAGS_DEFAULT, compressor_slots};

}  // namespace

bool add_compressor_type(PyObject* module) {
    return add_type(module, &compressor_definition, "ZeltraCompressor") &&
           PyModule_AddIntConstant(module, "FLUSH_SYNC", kFlushSync) == 0 &&
           PyModule_AddIntConstant(module, "FLUSH_FINISH", kFlushFinish) == 0;
}

}  // namespace zeltra::python

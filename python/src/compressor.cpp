/*
 * Defines the Python type that feeds content to a streaming encoder and hands back the compressed
 * bytes as they become ready. Both of its methods go through encode, which takes the object's
 * lock, runs the encoder and collects its output. The encoder pointer is also the object's state:
 * while it is set the frame is open, and once it is null, after a flush or a failure, further
 * calls raise ValueError.
 */
#include "compressor.h"

#include <cstddef>

#include "frame_calls.h"
#include "frame_options.h"
#include "input_buffer.h"
#include "object_lock.h"

namespace zeltra::python {
namespace {

// tp_alloc fills the object with zeros, so both pointers are null until compressor_new sets them.
struct CompressorObject {
    PyObject_HEAD
    zeltra_encoder* encoder;  // null once flushed
    // Held by encode from its null check to its end, so no other call can free the encoder in
    // between.
    PyThread_type_lock lock;
};

CompressorObject* as_compressor(PyObject* self) { return reinterpret_cast<CompressorObject*>(self); }

PyObject* compressor_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    static const char* keywords[] = {"level", "threads", "block_size", nullptr};
    int level = kDefaultFrameLevel;
    int threads = 0;
    PyObject* block_size = Py_None;
    zeltra_frame_options options;
    // What follows the $ can be given by keyword only: ZeltraCompressor(6, threads=2) works,
    // ZeltraCompressor(6, 2) raises TypeError.
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "|i$iO:ZeltraCompressor", keyword_list(keywords), &level,
                                     &threads, &block_size) ||
        !make_frame_options(level, threads, block_size, &options)) {
        return nullptr;
    }
    PyObject* const self = type->tp_alloc(type, 0);
    if (self == nullptr) return nullptr;
    CompressorObject* const compressor = as_compressor(self);
    compressor->lock = PyThread_allocate_lock();
    compressor->encoder = zeltra_encoder_create(&options);
    if (compressor->lock == nullptr || compressor->encoder == nullptr) {
        // Drops the only reference, so compressor_dealloc runs on the half-built object and
        // releases whichever part was made.
        Py_DECREF(self);
        return PyErr_NoMemory();
    }
    return self;
}

void compressor_dealloc(PyObject* self) {
    CompressorObject* const compressor = as_compressor(self);
    zeltra_encoder_free(compressor->encoder);
    if (compressor->lock != nullptr) PyThread_free_lock(compressor->lock);
    // Read before tp_free, after which self is gone. An instance of a type made from a spec owns a
    // reference to that type, which is dropped last.
    PyTypeObject* const type = Py_TYPE(self);
    type->tp_free(self);
    Py_DECREF(type);
}

// Runs the encoder over data with op; ZELTRA_END frees it afterwards.
PyObject* encode(CompressorObject* compressor, const std::uint8_t* data, std::size_t size, zeltra_end_op op) {
    // Taken before the encoder is looked at: a flush in another thread may be about to free it.
    ObjectLock lock(compressor->lock);
    if (compressor->encoder == nullptr) {
        PyErr_SetString(PyExc_ValueError, "the compressor was flushed: its frame is complete");
        return nullptr;
    }
    StreamOutput out;
    zeltra_in_buffer in{data, size, 0};
    const bool done = run_encoder(compressor->encoder, in, op, out);
    if (op == ZELTRA_END || !done) {
        // An encoder that failed cannot go on; its frame is lost.
        zeltra_encoder_free(compressor->encoder);
        // Without this the next call would use a freed encoder and compressor_dealloc would free
        // it again.
        compressor->encoder = nullptr;
    }
    return done ? out.finish() : nullptr;
}

PyObject* compressor_compress(PyObject* self, PyObject* args) {
    InputBuffer data;
    if (!PyArg_ParseTuple(args, "y*:compress", data.view())) return nullptr;
    return encode(as_compressor(self), data.data(), data.size(), ZELTRA_CONTINUE);
}

// Adds no content and only ends the frame. A second flush finds no encoder and raises ValueError.
PyObject* compressor_flush(PyObject* self, PyObject*) {
    return encode(as_compressor(self), nullptr, 0, ZELTRA_END);
}

PyMethodDef compressor_methods[] = {
    {"compress", compressor_compress, METH_VARARGS,
     "compress(data, /)\n--\n\n"
     "Give data to the frame; returns the compressed bytes that are ready,\n"
     "often none: blocks are written as they fill."},
    {"flush", compressor_flush, METH_NOARGS,
     "flush()\n--\n\n"
     "Finish the frame and return its last bytes. The compressor cannot be\n"
     "used afterwards."},
    {nullptr, nullptr, 0, nullptr}};

// The defaults in this signature are plain text, to be kept in step with those in compressor_new.
constexpr const char kCompressorDoc[] =
    "ZeltraCompressor(level=6, *, threads=0, block_size=None)\n--\n\n"
    "Compress one .zlt frame from pieces of content. Its size is not known in\n"
    "advance, so the header has none; the blocks are the ones compress() makes.\n"
    "level is 1 to 12; threads is the number of worker threads (0: one per\n"
    "core); block_size is 65536 to 268435456 bytes (None: 1 MiB). Memory stays\n"
    "at a few blocks per thread however much is given. Threads may share\n"
    "it: their calls take turns.";

PyType_Slot compressor_slots[] = {
    {Py_tp_new, reinterpret_cast<void*>(compressor_new)},
    {Py_tp_dealloc, reinterpret_cast<void*>(compressor_dealloc)},
    {Py_tp_methods, compressor_methods},
    {Py_tp_doc, const_cast<char*>(kCompressorDoc)},
    {0, nullptr}};

// The object holds no Python objects of its own, so it needs no garbage collector support. The
// default flags also rule out subclasses.
PyType_Spec compressor_definition = {"zeltra.ZeltraCompressor", sizeof(CompressorObject), 0,
                                     Py_TPFLAGS_DEFAULT, compressor_slots};

}  // namespace

bool add_compressor_type(PyObject* module) {
    return add_type(module, &compressor_definition, "ZeltraCompressor");
}

}  // namespace zeltra::python

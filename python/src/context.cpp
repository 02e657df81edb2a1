/*
 * Offers whole-buffer compression and decompression that reuse one encoder and one decoder across
 * calls. The constructor checks the arguments, makes the decoder and stores the options; the
 * encoder is created from those options when compress() first needs it. Each call takes the
 * object's lock, resets its coder and passes the input to compress_whole() or decompress_whole().
 * One lock covers both directions, so a compress() and a decompress() on the same context also
 * wait for each other.
 */
#include "context.h"

#include <new>

#include "frame_calls.h"
#include "frame_options.h"
#include "input_buffer.h"
#include "object_lock.h"

namespace zeltra::python {
namespace {

// The options stay here for the life of the object, because the encoder is made from them later
// and compress() reads block_size from them on each call.
struct ContextObject {
    PyObject_HEAD
    zeltra_frame_options options;
    zeltra_encoder* encoder;  // made at the first compress()
    zeltra_decoder* decoder;
    zeltra_dictionary* dictionary;  // of both ways; null: none
    PyThread_type_lock lock;
};

ContextObject* as_context(PyObject* self) { return reinterpret_cast<ContextObject*>(self); }

PyObject* context_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    // Seven names for seven format units, in the same order: a new argument has to be added to the
    // list, the format string and the addresses alike.
    static const char* keywords[] = {"level", "threads", "block_size", "max_block_size", "memory_limit",
                                     "zdict", "compact", nullptr};
    int level = kDefaultFrameLevel;
    int threads = kAllCpus;
    PyObject* block_size = Py_None;
    PyObject* max_block_size = Py_None;
    PyObject* memory_limit = Py_None;
    PyObject* zdict = Py_None;
    int compact = 0;
    zeltra_frame_options options;
    zeltra_dictionary* made = nullptr;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "|i$iOOOOp:ZeltraContext", keyword_list(keywords), &level,
                                     &threads, &block_size, &max_block_size, &memory_limit, &zdict, &compact) ||
        !make_frame_options(level, threads, block_size, &options) || !make_dictionary(zdict, &made)) {
        return nullptr;
    }
    // Declared before the decoder is made, so that the early returns below free the dictionary
    // without further code.
    Dictionary dictionary(made);
    // The decoder is made here, so that its arguments are checked at once;
    // it takes no memory for blocks and starts no thread before a frame.
    zeltra_decoder* const decoder = make_decoder(options.threads, max_block_size, memory_limit);
    if (decoder == nullptr) return nullptr;
    PyObject* const self = type->tp_alloc(type, 0);
    // The decoder is still a bare pointer at this point, owned by nobody, so this path has to free
    // it by hand.
    if (self == nullptr) {
        zeltra_decoder_free(decoder);
        return nullptr;
    }
    ContextObject* const context = as_context(self);
    context->dictionary = dictionary.release();
    options.dictionary = context->dictionary;
    options.compact = compact != 0;
    zeltra_decoder_set_dictionary(decoder, context->dictionary);
    // Copied only after the dictionary and compact have been filled in: the encoder created later
    // sees just what is stored here.
    context->options = options;
    context->decoder = decoder;
    context->lock = PyThread_allocate_lock();
    // The decoder and the dictionary belong to the object by now, so releasing it frees them as
    // well.
    if (context->lock == nullptr) {
        Py_DECREF(self);
        return PyErr_NoMemory();
    }
    return self;
}

// Both coders go before the dictionary, which they share. The encoder is still null here if
// compress() was never called.
void context_dealloc(PyObject* self) {
    ContextObject* const context = as_context(self);
    zeltra_encoder_free(context->encoder);
    zeltra_decoder_free(context->decoder);
    zeltra_dictionary_free(context->dictionary);
    if (context->lock != nullptr) PyThread_free_lock(context->lock);
    PyTypeObject* const type = Py_TYPE(self);
    type->tp_free(self);
    Py_DECREF(type);
}

PyObject* context_compress(PyObject* self, PyObject* args) {
    InputBuffer data;
    if (!PyArg_ParseTuple(args, "y*:compress", data.view())) return nullptr;
    ContextObject* const context = as_context(self);
    // Held until the result is built, as the GIL is released during the work and another thread
    // could otherwise reset the encoder in the middle of a frame. It also keeps two first calls
    // from each creating an encoder.
    ObjectLock lock(context->lock);
    // Made for frames of any size, so that its threads serve large ones; a
    // frame of one block is compressed on the calling thread.
    if (context->encoder == nullptr) context->encoder = zeltra_encoder_create(&context->options);
    // The field stays null after a failure, so the next compress() tries again.
    if (context->encoder == nullptr) return PyErr_NoMemory();
    // Tells the encoder the size of the coming frame, which compress_whole() requires to agree
    // with the data it is given. The encoder outlives a failed call, so the reset is done at the
    // start of each call and not at the end of the last.
    zeltra_encoder_reset(context->encoder, data.size());
    return compress_whole(context->encoder, data, context->options.block_size);
}

PyObject* context_decompress(PyObject* self, PyObject* args) {
    InputBuffer data;
    if (!PyArg_ParseTuple(args, "y*:decompress", data.view())) return nullptr;
    ContextObject* const context = as_context(self);
    ObjectLock lock(context->lock);
    // decompress_whole() expects a decoder at the start of a stream, whatever an earlier call,
    // perhaps a failed one, left behind.
    zeltra_decoder_reset(context->decoder);
    return decompress_whole(context->decoder, data);
}

PyMethodDef context_methods[] = {
    {"compress", context_compress, METH_VARARGS,
     "compress(data, /)\n--\n\n"
     "What zeltra.compress(data) returns with the context's options."},
    {"decompress", context_decompress, METH_VARARGS,
     "decompress(data, /)\n--\n\n"
     "What zeltra.decompress(data) returns with the context's limits."},
    {nullptr, nullptr, 0, nullptr}};

constexpr const char kContextDoc[] =
    "ZeltraContext(level=6, *, threads=-1, block_size=None, max_block_size=None, memory_limit=None,\n"
    "              zdict=None, compact=False)\n--\n\n"
    "compress() and decompress() as the module's functions with these\n"
    "arguments, keeping their threads and buffers from call to call: a small\n"
    "message then costs about what its blocks do. A zdict is prepared once, for\n"
    "both ways. Threads may share it: their calls take turns.";

PyType_Slot context_slots[] = {
    {Py_tp_new, reinterpret_cast<void*>(context_new)},
    {Py_tp_dealloc, reinterpret_cast<void*>(context_dealloc)},
    {Py_tp_methods, context_methods},
    {Py_tp_doc, const_cast<char*>(kContextDoc)},
    {0, nullptr}};

PyType_Spec context_definition = {"zeltra.ZeltraContext", sizeof(ContextObject), 0, Py_TPFLAGS_DEFAULT,
                                  context_slots};

}  // namespace

bool add_context_type(PyObject* module) { return add_type(module, &context_definition, "ZeltraContext"); }

}  // namespace zeltra::python

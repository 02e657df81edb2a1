/*
 * Decodes a single frame that arrives in pieces, with an optional cap on the output of each call.
 * decompress() joins input left over from earlier calls with the new data in gather_input(), runs
 * the decoder, updates eof and needs_input, and lets keep_rest() store what was not taken. The
 * decoder's last request, hint, links the calls: it limits how much input the decoder sees, and
 * its value 0 marks the end of the frame. Leftover bytes become pending input before that end and
 * unused_data after it. The object's lock covers this whole sequence, since the GIL is released
 * while decoding.
 */
#include "decompressor.h"

#include <structmember.h>

#include <cstddef>
#include <cstring>

#include "arguments.h"
#include "frame_calls.h"
#include "frame_options.h"
#include "input_buffer.h"
#include "object_lock.h"

namespace zeltra::python {
namespace {

// pending_pos has a meaning only while pending is set. eof, needs_input and unused_data are read
// directly by Python through the member table, so their types must fit the entries there.
struct DecompressorObject {
    PyObject_HEAD
    zeltra_decoder* decoder;
    zeltra_dictionary* dictionary;  // null: none
    PyThread_type_lock lock;
    PyObject* unused_data;    // bytes after the frame
    PyObject* pending;        // bytes given but not yet taken by the decoder, or null,
    std::size_t pending_pos;  // from this offset on
    std::size_t hint;         // what the decoder asked for last
    char eof;
    char needs_input;
};

DecompressorObject* as_decompressor(PyObject* self) { return reinterpret_cast<DecompressorObject*>(self); }

PyObject* decompressor_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    // All three are keyword-only, as the $ comes first in the format string.
    static const char* keywords[] = {"max_block_size", "memory_limit", "zdict", nullptr};
    PyObject* max_block_size = Py_None;
    PyObject* memory_limit = Py_None;
    PyObject* zdict = Py_None;
    zeltra_dictionary* made = nullptr;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "|$OOO:ZeltraDecompressor", keyword_list(keywords),
                                     &max_block_size, &memory_limit, &zdict) ||
        !make_dictionary(zdict, &made)) {
        return nullptr;
    }
    Dictionary dictionary(made);
    // On the calling thread: each call does all it can before it returns.
    zeltra_decoder* const decoder = make_decoder(1, max_block_size, memory_limit);
    if (decoder == nullptr) return nullptr;
    PyObject* const self = type->tp_alloc(type, 0);
    if (self == nullptr) {
        zeltra_decoder_free(decoder);
        return nullptr;
    }
    DecompressorObject* const decompressor = as_decompressor(self);
    decompressor->decoder = decoder;
    decompressor->dictionary = dictionary.release();
    // The decoder uses the dictionary that the object owns, so decompressor_dealloc() frees the
    // decoder first.
    zeltra_decoder_set_dictionary(decoder, decompressor->dictionary);
    decompressor->needs_input = 1;
    // A new decoder starts with a request of one byte. It must not be 0, which would read as the
    // end of the frame.
    decompressor->hint = 1;
    // An empty bytes object, not null, so that unused_data can be read before the frame has ended:
    // T_OBJECT_EX raises AttributeError for a null field.
    decompressor->unused_data = PyBytes_FromStringAndSize(nullptr, 0);
    decompressor->lock = PyThread_allocate_lock();
    if (decompressor->unused_data == nullptr || decompressor->lock == nullptr) {
        Py_DECREF(self);
        return PyErr_NoMemory();
    }
    return self;
}

void decompressor_dealloc(PyObject* self) {
    DecompressorObject* const decompressor = as_decompressor(self);
    zeltra_decoder_free(decompressor->decoder);
    zeltra_dictionary_free(decompressor->dictionary);
    if (decompressor->lock != nullptr) PyThread_free_lock(decompressor->lock);
    Py_XDECREF(decompressor->unused_data);
    Py_XDECREF(decompressor->pending);
    PyTypeObject* const type = Py_TYPE(self);
    type->tp_free(self);
    Py_DECREF(type);
}

// Points in at the input of a call: the pending bytes followed by data,
// joined only when both have some. Sets owner to a new reference to the
// bytes object that in points into, or to null when that is data. False with
// an exception set.
bool gather_input(DecompressorObject* decompressor, const InputBuffer& data, zeltra_in_buffer& in,
                  PyObject*& owner) {
    in = {data.data(), data.size(), 0};
    // Set before any return, so that the caller has nothing to release when the new data is used
    // directly or when the allocation below fails.
    owner = nullptr;
    PyObject* const pending = decompressor->pending;
    if (pending == nullptr) return true;
    const char* const start = PyBytes_AS_STRING(pending);
    const auto size = static_cast<std::size_t>(PyBytes_GET_SIZE(pending));
    // No copy is needed without new data. The extra reference keeps the bytes alive when
    // keep_rest() clears pending while in still points into them.
    if (data.size() == 0) {
        owner = Py_NewRef(pending);
        in = {start, size, decompressor->pending_pos};
        return true;
    }
    // With 10 pending bytes of which 4 were taken, and 3 new ones, rest is 6 and the joined object
    // has 9 bytes, read from offset 0. The bytes already taken are dropped here.
    const std::size_t rest = size - decompressor->pending_pos;
    owner = PyBytes_FromStringAndSize(nullptr, static_cast<Py_ssize_t>(rest + data.size()));
    if (owner == nullptr) return false;
    std::memcpy(PyBytes_AS_STRING(owner), start + decompressor->pending_pos, rest);
    std::memcpy(PyBytes_AS_STRING(owner) + rest, data.data(), data.size());
    in = {PyBytes_AS_STRING(owner), rest + data.size(), 0};
    return true;
}

// Keeps what the decoder did not take of in: as unused_data after the
// frame's end, as pending input otherwise, copied only when it lies in the
// caller's data. False with an exception set.
bool keep_rest(DecompressorObject* decompressor, const zeltra_in_buffer& in, PyObject* owner) {
    // The old pending bytes are either used up or part of owner by now. The caller still holds its
    // reference to owner, so in.src stays valid for the copy below.
    Py_CLEAR(decompressor->pending);
    if (in.pos == in.size) return true;
    // The bytes object made or reused by gather_input() is kept whole with an offset, which spares
    // a copy on each call that is cut by max_length. After the end of the frame this will not do,
    // as unused_data is shown to Python and must hold exactly the remaining bytes.
    if (owner != nullptr && !decompressor->eof) {
        decompressor->pending = Py_NewRef(owner);
        decompressor->pending_pos = in.pos;
        return true;
    }
    // For 50 bytes of input whose frame ends at 30, this copies the last 20. A copy is also needed
    // before the end when in points into the caller's buffer, which is released when the call
    // returns.
    PyObject* const rest = PyBytes_FromStringAndSize(static_cast<const char*>(in.src) + in.pos,
                                                     static_cast<Py_ssize_t>(in.size - in.pos));
    if (rest == nullptr) return false;
    if (decompressor->eof) {
        // Hands over the new reference and drops the empty object set by the constructor.
        Py_SETREF(decompressor->unused_data, rest);
    } else {
        decompressor->pending = rest;
        decompressor->pending_pos = 0;
    }
    return true;
}

PyObject* decompressor_decompress(PyObject* self, PyObject* args, PyObject* kwargs) {
    static const char* keywords[] = {"data", "max_length", nullptr};
    InputBuffer data;
    Py_ssize_t max_length = -1;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "y*|n:decompress", keyword_list(keywords), data.view(),
                                     &max_length)) {
        return nullptr;
    }
    DecompressorObject* const decompressor = as_decompressor(self);
    // Taken before eof is read, because a call that is running in another thread may be about to
    // set it.
    ObjectLock lock(decompressor->lock);
    if (decompressor->eof) {
        PyErr_SetString(PyExc_EOFError, "already at the end of the frame");
        return nullptr;
    }
    zeltra_in_buffer in;
    PyObject* owner;
    if (!gather_input(decompressor, data, in, owner)) return nullptr;

    // A negative max_length means no limit, expressed as the largest size_t.
    StreamOutput out(max_length < 0 ? SIZE_MAX : static_cast<std::size_t>(max_length));
    // Advances in.pos past what was taken and stores the decoder's next request in hint, where the
    // following call picks it up.
    const bool done = run_decoder_to_frame_end(decompressor->decoder, in, out, decompressor->hint);
    PyObject* result = nullptr;
    if (done) {
        // Must be set before keep_rest(), which decides by it where the remaining bytes go.
        decompressor->eof = decompressor->hint == 0;
        // As LZMADecompressor: more may come without new input while the
        // output was cut at max_length.
        decompressor->needs_input = !decompressor->eof && in.pos == in.size && !out.full();
        // The leftover input is stored before the output is turned into a bytes object.
        if (keep_rest(decompressor, in, owner)) result = out.finish();
    }
    // Drops only this call's reference: if keep_rest() stored the object as pending, it took one
    // of its own.
    Py_XDECREF(owner);
    return result;
}

PyMethodDef decompressor_methods[] = {
    {"decompress", as_method(decompressor_decompress), METH_VARARGS | METH_KEYWORDS,
     "decompress(data, max_length=-1)\n--\n\n"
     "Give data, the next bytes of the frame, and return the content decoded\n"
     "so far: at most max_length bytes when that is not negative (call again,\n"
     "with b\"\" or more data, for the rest). A block's bytes come out only once\n"
     "the whole block has been checked. Raises ZeltraError for damaged or\n"
     "foreign data, EOFError after the end of the frame."},
    {nullptr, nullptr, 0, nullptr}};

// T_BOOL reads a single char, which is why the two flags are declared as char and not int.
PyMemberDef decompressor_members[] = {
    {"eof", T_BOOL, offsetof(DecompressorObject, eof), READONLY,
     "True once the frame's end is reached and its checksum held."},
    {"needs_input", T_BOOL, offsetof(DecompressorObject, needs_input), READONLY,
     "False when decompress() can return more without new input."},
    {"unused_data", T_OBJECT_EX, offsetof(DecompressorObject, unused_data), READONLY,
     "The bytes after the end of the frame, such as the next frame."},
    {nullptr, 0, 0, 0, nullptr}};

constexpr const char kDecompressorDoc[] =
    "ZeltraDecompressor(*, max_block_size=None, memory_limit=None, zdict=None)\n--\n\n"
    "Decompress one .zlt frame given in pieces of any size, on the calling\n"
    "thread. A frame whose block size is above max_block_size (None: the\n"
    "format's 256 MiB) raises ZeltraError before memory is taken for it, and\n"
    "so does one made with a dictionary unless zdict gives the same.\n"
    "Memory stays at about one block, and follows what the data proves: a\n"
    "forged or cut frame costs no more than its own bytes. A block that\n"
    "needs more than memory_limit bytes (None: 1 GiB, enough for any frame\n"
    "the zeltra tool writes; 0: no limit) raises ZeltraError. For a stream\n"
    "of several frames, start a new decompressor with unused_data. Threads\n"
    "may share it: their calls take turns.";

PyType_Slot decompressor_slots[] = {
    {Py_tp_new, reinterpret_cast<void*>(decompressor_new)},
    {Py_tp_dealloc, reinterpret_cast<void*>(decompressor_dealloc)},
    {Py_tp_methods, decompressor_methods},
    {Py_tp_members, decompressor_members},
    {Py_tp_doc, const_cast<char*>(kDecompressorDoc)},
    {0, nullptr}};

// The only Python objects held are bytes, which cannot form reference cycles, so the type does
// without garbage collector support.
PyType_Spec decompressor_definition = {"zeltra.ZeltraDecompressor", sizeof(DecompressorObject), 0,
                                       Py_TPFLAGS_DEFAULT, decompressor_slots};

}  // namespace

bool add_decompressor_type(PyObject* module) {
    return add_type(module, &decompressor_definition, "ZeltraDecompressor");
}

}  // namespace zeltra::python

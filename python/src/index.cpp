/*
 * Gives Python random access to the content of a compressed stream. Construction loads the
 * library's index, either from a descriptor or through a callback that calls the seek and readinto
 * methods of a file object; later reads decode ranges through that index. The library runs with
 * the GIL released, and the callback takes it back for each request. An exception raised in a
 * callback stays pending while the library unwinds, and check_result gives it precedence over the
 * library's own error. One lock per object makes reads and field queries take turns.
 */
#include "index.h"

#include <algorithm>
#include <cstdint>

#include "frame_errors.h"
#include "frame_options.h"
#include "object_lock.h"
#include "output_bytes.h"
#include "zeltra_frame.h"

namespace zeltra::python {
namespace {

// tp_alloc fills the object with zeros, so the members not yet set are null when index_new gives
// up halfway and index_dealloc runs.
struct IndexObject {
    PyObject_HEAD
    zeltra_index* index;
    // The file object read through seek() and readinto(); null for a
    // descriptor, read with pread.
    PyObject* file;
    zeltra_dictionary* dictionary;  // null: none
    // Guards index during reads and field queries. index_new loads without it, as no other thread
    // has the object yet.
    PyThread_type_lock lock;
};

IndexObject* as_index(PyObject* self) { return reinterpret_cast<IndexObject*>(self); }

// The library's read callback for a file object: called on the thread that
// released the GIL for the library call, so it takes the GIL back. What the
// methods raise stays set in that thread's state for check_result, and no
// method is called while it is.
std::size_t read_through_methods(void* opaque, void* dst, std::size_t size, std::uint64_t offset) {
    IndexObject* const self = static_cast<IndexObject*>(opaque);
    const PyGILState_STATE gil = PyGILState_Ensure();
    std::size_t done = 0;
    // An exception left by an earlier request of the same library call makes this one return 0
    // bytes without touching the file.
    if (PyErr_Occurred() == nullptr) {
        Py_XDECREF(PyObject_CallMethod(self->file, "seek", "K", static_cast<unsigned long long>(offset)));
    }
    // readinto may deliver less than asked. For 100 bytes of which the first call brings 60, the
    // second view starts at dst + 60 and is 40 long.
    while (PyErr_Occurred() == nullptr && done < size) {
        // The view lies directly over the library's buffer, so the file's bytes arrive there
        // without a bytes object in between.
        PyObject* const view = PyMemoryView_FromMemory(static_cast<char*>(dst) + done,
                                                       static_cast<Py_ssize_t>(size - done), PyBUF_WRITE);
        PyObject* const got = view == nullptr ? nullptr : PyObject_CallMethod(self->file, "readinto", "O", view);
        // A view the method kept must not reach the library's buffer later
        // (released unless the method raised, which ends the read).
        if (got != nullptr) Py_XDECREF(PyObject_CallMethod(view, "release", nullptr));
        Py_XDECREF(view);
        // None, which a non-blocking file returns when it has no data, counts as 0. A result that
        // is not an integer gives -1 with an exception set, which the next test also ends on.
        const Py_ssize_t n = got == nullptr || got == Py_None ? 0 : PyLong_AsSsize_t(got);
        Py_XDECREF(got);
        // 0 is the end of the file. The library sees the shortfall from the count returned.
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    PyGILState_Release(gil);
    return done;
}

// The library's result, or the exception of the file object's methods that
// led to it.
bool check_result(std::size_t result) {
    // Comes before the library's result because a failed callback reaches the library only as a
    // short read; its error would hide the real cause, such as an OSError of the file.
    if (PyErr_Occurred() != nullptr) return false;
    if (zeltra_is_error(result)) {
        raise_frame_error(result);
        return false;
    }
    return true;
}

// The file's length, from the end its seek() finds.
bool file_size(PyObject* file, std::uint64_t* size) {
    // Whence 2 is the end of the file, and seek returns the new position, which is the length. The
    // file position moves, which does no harm to the callback, as it seeks before each request.
    PyObject* const end = PyObject_CallMethod(file, "seek", "ii", 0, 2);
    if (end == nullptr) return false;
    const unsigned long long value = PyLong_AsUnsignedLongLong(end);
    Py_DECREF(end);
    if (value == static_cast<unsigned long long>(-1) && PyErr_Occurred()) return false;
    *size = value;
    return true;
}

PyObject* index_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    static const char* keywords[] = {"file", "threads", "zdict", nullptr};
    PyObject* file = nullptr;
    int threads = kAllCpus;
    unsigned library_threads = 0;
    PyObject* zdict = Py_None;
    zeltra_dictionary* made = nullptr;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O|$iO:ZeltraIndex", keyword_list(keywords), &file, &threads,
                                     &zdict) ||
        !frame_threads(threads, &library_threads) || !make_dictionary(zdict, &made)) {
        return nullptr;
    }
    // Owns the dictionary until release() below, so the returns in between free it.
    Dictionary dictionary(made);
    // Stays -1 for a file object; further down, fd >= 0 is what selects the descriptor path.
    int fd = -1;
    if (PyLong_Check(file)) {
        // Sets the exception itself for a negative number, so the null return needs nothing more.
        fd = PyObject_AsFileDescriptor(file);
        if (fd < 0) return nullptr;
    } else if (!PyObject_HasAttrString(file, "readinto") || !PyObject_HasAttrString(file, "seek")) {
        PyErr_SetString(PyExc_TypeError, "file must be a file descriptor or a file object with seek() and readinto()");
        return nullptr;
    }
    // From here on a failure drops self, and index_dealloc frees the parts made so far; nothing is
    // freed by hand.
    PyObject* const self = type->tp_alloc(type, 0);
    if (self == nullptr) return nullptr;
    IndexObject* const index = as_index(self);
    index->lock = PyThread_allocate_lock();
    index->index = zeltra_index_create();
    if (index->lock == nullptr || index->index == nullptr) {
        Py_DECREF(self);
        return PyErr_NoMemory();
    }
    zeltra_index_set_threads(index->index, library_threads);
    // Ownership moves to the object, and the library's index gets the same pointer on loan. It is
    // set before loading so that the index has it from the start.
    index->dictionary = dictionary.release();
    zeltra_index_set_dictionary(index->index, index->dictionary);
    std::size_t loaded;
    if (fd >= 0) {
        loaded = without_gil([&] { return zeltra_index_load_fd(index->index, fd); });
    } else {
        // Stored before the load because the callback reads through this member. The reference
        // also keeps the file object alive for later reads.
        index->file = Py_NewRef(file);
        std::uint64_t size = 0;
        if (!file_size(file, &size)) {
            Py_DECREF(self);
            return nullptr;
        }
        // The object itself is the callback's opaque argument. zeltra_index_read is given no
        // callback, so the one passed here serves the later reads too.
        loaded = without_gil([&] { return zeltra_index_load(index->index, read_through_methods, index, size); });
    }
    if (!check_result(loaded)) {
        Py_DECREF(self);
        return nullptr;
    }
    return self;
}

void index_dealloc(PyObject* self) {
    IndexObject* const index = as_index(self);
    // Goes first, since the index still refers to the dictionary and, through the callback, to the
    // file object released after it.
    zeltra_index_free(index->index);
    zeltra_dictionary_free(index->dictionary);
    Py_XDECREF(index->file);
    if (index->lock != nullptr) PyThread_free_lock(index->lock);
    // An instance of a type made from a spec holds a reference to that type. The type is fetched
    // before tp_free destroys the object and dropped only afterwards, because tp_free is reached
    // through it.
    PyTypeObject* const type = Py_TYPE(self);
    type->tp_free(self);
    Py_DECREF(type);
}

// Reads [offset, offset + size) into dst; the bytes written, or -1 with an
// exception set. With the GIL released unless the file's methods are read.
Py_ssize_t read_into(IndexObject* index, void* dst, std::size_t size, std::uint64_t offset) {
    // Taken while the GIL is still held and kept until the result has been checked, so calls from
    // several threads work on the library's index one after another.
    ObjectLock lock(index->lock);
    const std::size_t result = without_gil([&] { return zeltra_index_read(index->index, dst, size, offset); });
    return check_result(result) ? static_cast<Py_ssize_t>(result) : -1;
}

// What read() takes at first for its bytes: it grows, doubling, as the
// blocks read prove that the content is there, whatever a table claims.
constexpr std::size_t kFirstRead = 16u << 20;

PyObject* index_read(PyObject* self, PyObject* args) {
    unsigned long long offset = 0;
    Py_ssize_t size = 0;
    if (!PyArg_ParseTuple(args, "Kn:read", &offset, &size)) return nullptr;
    if (size < 0) {
        PyErr_SetString(PyExc_ValueError, "size must not be negative");
        return nullptr;
    }
    IndexObject* const index = as_index(self);
    OutputBytes bytes;
    std::size_t done = 0;
    // For a size of 40 MiB the capacity goes 16, 32, 40 MiB, and the rounds read 16, 16 and 8 MiB.
    // If only 20 MiB of content remain, the second round gets 4 of its 16 and the loop stops, so
    // the full 40 are not reserved. The loop also ends once capacity has reached size and is
    // filled; a size of 0 never enters it.
    for (std::size_t capacity = std::min<std::size_t>(static_cast<std::size_t>(size), kFirstRead); done < capacity;
         capacity = std::min<std::size_t>(static_cast<std::size_t>(size), 2 * capacity)) {
        // May move the bytes object, so data() is asked again after it in each round; what was
        // read before is kept.
        if (!bytes.reserve(capacity)) return nullptr;
        const Py_ssize_t read = read_into(index, bytes.data() + done, capacity - done, offset + done);
        if (read < 0) return nullptr;
        done += static_cast<std::size_t>(read);
        if (done < capacity) break;  // the content's end
    }
    return bytes.finish(done);
}

PyObject* index_readinto(PyObject* self, PyObject* args) {
    unsigned long long offset = 0;
    Py_buffer buffer;
    // The w* format accepts only a writable, contiguous buffer and holds it until it is released.
    if (!PyArg_ParseTuple(args, "Kw*:readinto", &offset, &buffer)) return nullptr;
    const Py_ssize_t read = read_into(as_index(self), buffer.buf, static_cast<std::size_t>(buffer.len), offset);
    // Comes before the result is examined, so the buffer is released after a failed read as well.
    PyBuffer_Release(&buffer);
    return read < 0 ? nullptr : PyLong_FromSsize_t(read);
}

// One of zeltra_index_info's fields.
template <std::uint64_t zeltra_index_info::*field>
PyObject* index_field(PyObject* self, void*) {
    IndexObject* const index = as_index(self);
    // A read on another thread runs without the GIL and may be changing the index, so the query
    // waits for its turn. The member to return is a template argument, which lets one function
    // serve all the getters.
    ObjectLock lock(index->lock);
    zeltra_index_info info;
    zeltra_index_get_info(index->index, &info);
    return PyLong_FromUnsignedLongLong(info.*field);
}

// The null setters make the attributes read-only.
PyGetSetDef index_fields[] = {
    {"content_size", index_field<&zeltra_index_info::content_size>, nullptr, "The content bytes of all frames.",
     nullptr},
    {"blocks", index_field<&zeltra_index_info::blocks>, nullptr, "The blocks of all frames.", nullptr},
    {"table_size", index_field<&zeltra_index_info::table_size>, nullptr,
     "The bytes of the seek table the index was read from; 0 when it comes from a walk over the blocks.", nullptr},
    {"blocks_decoded", index_field<&zeltra_index_info::blocks_decoded>, nullptr,
     "The blocks that reads have decoded so far.", nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr}};

PyMethodDef index_methods[] = {
    {"read", index_read, METH_VARARGS,
     "read(offset, size, /)\n--\n\n"
     "The content bytes [offset, offset + size), fewer when the content ends\n"
     "first (b\"\" at or past its end), decoding only the blocks that cover\n"
     "them, on the index's threads when there are several."},
    {"readinto", index_readinto, METH_VARARGS,
     "readinto(offset, buffer, /)\n--\n\n"
     "As read(offset, len(buffer)), into a writable buffer; returns the bytes\n"
     "written."},
    {nullptr, nullptr, 0, nullptr}};

constexpr const char kIndexDoc[] =
    "ZeltraIndex(file, *, threads=-1, zdict=None)\n--\n\n"
    "Where the blocks of a whole .zlt stream lie, for reading any range of\n"
    "its content by decoding only the blocks that cover it. file is a file\n"
    "descriptor of a regular file (read with pread, from its start to the\n"
    "length it has now) or a seekable file object with readinto(), which\n"
    "must stay open while the index is used. The index comes from the\n"
    "stream's seek table (two reads at its end; a frame's header only with\n"
    "zdict, or when a block fails to decode without one), or, when it has\n"
    "none or it is\n"
    "damaged, from one walk over its block headers. Each block read is\n"
    "checked by its own checksum; frames' checksums need whole frames and are\n"
    "not checked, but a compact frame's is, before any of its content is\n"
    "returned. Blocks of frames made with a dictionary decode with zdict's\n"
    "bytes; a read that covers one raises ZeltraError (DICTIONARY_NEEDED or\n"
    "DICTIONARY_MISMATCH) when zdict is not that dictionary. Raises\n"
    "ZeltraError for a stream the walk refuses. Threads may share it: their\n"
    "calls take turns.";

// There is no init slot: index_new does all the setup, so Python code gets an instance only after
// its index has loaded.
PyType_Slot index_slots[] = {
    {Py_tp_new, reinterpret_cast<void*>(index_new)},
    {Py_tp_dealloc, reinterpret_cast<void*>(index_dealloc)},
    {Py_tp_methods, index_methods},
    {Py_tp_getset, index_fields},
    {Py_tp_doc, const_cast<char*>(kIndexDoc)},
    {0, nullptr}};

// Without Py_TPFLAGS_BASETYPE the type can't be subclassed, so the type passed to index_new is
// ZeltraIndex itself.
PyType_Spec index_definition = {"zeltra.ZeltraIndex", sizeof(IndexObject), 0, Py_TPFLAGS_DEFAULT, index_slots};

}  // namespace

bool add_index_type(PyObject* module) { return add_type(module, &index_definition, "ZeltraIndex"); }

}  // namespace zeltra::python

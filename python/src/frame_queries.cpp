/*
 * Answers questions about frame headers and stream sizes, and builds skippable frames, without
 * running a codec. The functions share one pattern: view the input in place, let the library fill
 * a struct or a buffer, turn an error result into an exception and otherwise convert the outcome
 * to a Python object. frame_info also needs the FrameInfo type, which add_frame_queries creates
 * before it registers the functions.
 */
#include "frame_queries.h"

#include "frame_errors.h"
#include "input_buffer.h"
#include "output_bytes.h"
#include "zeltra_frame.h"

namespace zeltra::python {
namespace {

// Owned by the module, which is never unloaded.
PyTypeObject* frame_info_type = nullptr;

// The order here is the order of the tuple's items and must match the values array in frame_info,
// which fills them by position.
PyStructSequence_Field frame_info_fields[] = {
    {"version", "the format's version, 1"},
    {"flags", "the header's flag bits: 1 when it has the content size"},
    {"block_size", "the content bytes of each block but the last"},
    {"content_size", "the frame's content size, or None when the header has none"},
    {"header_size", "the header's length in bytes, 10 or 18"},
    {nullptr, nullptr}};

// The 5 makes all the named fields visible as tuple items; a new field means raising it together
// with the loop bound in frame_info.
PyStructSequence_Desc frame_info_description = {
    "zeltra.FrameInfo", "The fields of a .zlt frame's header, from zeltra.frame_info().", frame_info_fields, 5};

PyObject* frame_info(PyObject*, PyObject* args) {
    InputBuffer data;
    if (!PyArg_ParseTuple(args, "y*:frame_info", data.view())) return nullptr;
    zeltra_frame_header_info header;
    const std::size_t result = zeltra_frame_header(data.data(), data.size(), &header);
    if (zeltra_is_error(result)) return raise_frame_error(result);
    PyObject* const info = PyStructSequence_New(frame_info_type);
    if (info == nullptr) return nullptr;
    // The library marks a missing size with a reserved value. It becomes None so that Python code
    // can tell it from a frame whose size is known to be 0.
    PyObject* const content_size = header.content_size == ZELTRA_CONTENT_SIZE_UNKNOWN
                                       ? Py_NewRef(Py_None)
                                       : PyLong_FromUnsignedLongLong(header.content_size);
    // All five values are made before any is checked, so some may be null here with an exception
    // pending; the loop below deals with them.
    PyObject* const values[] = {PyLong_FromUnsignedLong(header.version), PyLong_FromUnsignedLong(header.flags),
                                PyLong_FromUnsignedLong(header.block_size), content_size,
                                PyLong_FromSize_t(header.header_size)};
    bool complete = true;
    for (Py_ssize_t i = 0; i < 5; ++i) {
        complete = complete && values[i] != nullptr;
        // SetItem takes over the reference. A value that could not be made is replaced by None, so
        // the tuple is full in every case and one DECREF of it frees the values that were made.
        PyStructSequence_SetItem(info, i, values[i] != nullptr ? values[i] : Py_NewRef(Py_None));
    }
    if (complete) return info;
    Py_DECREF(info);
    return nullptr;
}

PyObject* content_size(PyObject*, PyObject* args) {
    InputBuffer data;
    if (!PyArg_ParseTuple(args, "y*:content_size", data.view())) return nullptr;
    zeltra_stream_info info;
    // The scan may pass over a long stream, so other Python threads run meanwhile; the view keeps
    // the input in place until the function returns.
    const std::size_t result =
        without_gil([&] { return zeltra_stream_scan(data.data(), data.size(), &info); });
    if (zeltra_is_error(result)) return raise_frame_error(result);
    return PyLong_FromUnsignedLongLong(info.content_size);
}

PyObject* skippable_frame(PyObject*, PyObject* args, PyObject* kwargs) {
    static const char* keywords[] = {"data", "variant", nullptr};
    InputBuffer data;
    unsigned variant = 0;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "y*|I:skippable_frame", keyword_list(keywords), data.view(),
                                     &variant)) {
        return nullptr;
    }
    // The library refuses what does not fit a skippable frame; only the
    // room is made here.
    OutputBytes frame;
    // 100 bytes of data get room for 108. The first test keeps the sum from wrapping around to a
    // tiny capacity when the size is close to SIZE_MAX.
    if (data.size() > SIZE_MAX - 8 || !frame.reserve(data.size() + 8)) return PyErr_NoMemory();
    const std::size_t written =
        zeltra_write_skippable_frame(frame.data(), frame.capacity(), variant, data.data(), data.size());
    if (zeltra_is_error(written)) return raise_frame_error(written);
    // The library's result is the length it wrote, and finish cuts the bytes object to it.
    return frame.finish(written);
}

// frame_info and content_size take their data by position only, hence the / in their signatures
// and no keyword flag.
PyMethodDef query_methods[] = {
    {"skippable_frame", as_method(skippable_frame), METH_VARARGS | METH_KEYWORDS,
     "skippable_frame(data, variant=0)\n--\n\n"
     "A skippable frame holding data (at most 4 GiB - 1 bytes), which every\n"
     "reader passes over: metadata or an index that travels in a .zlt stream.\n"
     "variant, 0 to 15, picks its magic, for the writer's own use. Raises\n"
     "ZeltraError (INVALID_ARGUMENT) for a variant or a size out of range."},
    {"frame_info", frame_info, METH_VARARGS,
     "frame_info(data, /)\n--\n\n"
     "The fields of the header of the first frame in data, after any\n"
     "skippable frames, as a FrameInfo:\n"
     "version, flags, block_size, content_size (None when the header has none)\n"
     "and header_size. Raises ZeltraError when data does not begin with a\n"
     "whole header that the decoder takes."},
    {"content_size", content_size, METH_VARARGS,
     "content_size(data, /)\n--\n\n"
     "The content size of data, a whole .zlt stream: the sum over its frames,\n"
     "also those without a size in their header, from the block headers and\n"
     "without decoding (checksums are not checked). Raises ZeltraError for a\n"
     "stream whose fields are wrong or that is cut."},
    {nullptr, nullptr, 0, nullptr}};

}  // namespace

bool add_frame_queries(PyObject* module) {
    // The global keeps the reference made here, and PyModule_AddObjectRef takes one of its own, so
    // the type stays alive for frame_info even if the module's attribute is deleted.
    frame_info_type = PyStructSequence_NewType(&frame_info_description);
    if (frame_info_type == nullptr) return false;
    return PyModule_AddObjectRef(module, "FrameInfo", reinterpret_cast<PyObject*>(frame_info_type)) == 0 &&
           PyModule_AddFunctions(module, query_methods) == 0;
}

}  // namespace zeltra::python

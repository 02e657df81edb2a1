/*
 * Copies a Python sequence of bytes-like objects into one contiguous buffer with a list of sizes,
 * the form zeltra_train_dictionary reads, and returns the trained dictionary as bytes. The copying
 * is done under the GIL, and the training then runs without it on memory that belongs to the call,
 * so other Python threads may change or free the originals meanwhile. Failures reach Python as an
 * exception with a null or false return.
 */
#include "train_function.h"

#include <cstring>
#include <new>
#include <vector>

#include "codec/zeltra.h"
#include "output_bytes.h"

namespace zeltra::python {
namespace {

// The trainer takes less than 2 GiB of samples in all.
constexpr std::size_t kMaxSampleBytes = 0x7FFFFFFF;

// The samples lie end to end in bytes with no separator, so a sample starts at the sum of the
// sizes before it: "ab", "" and "cde" give bytes "abcde" and sizes 2, 0, 3.
struct Samples {
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint32_t> sizes;
};

// Copies every item of sequence, each an object with the buffer protocol,
// into samples; false with an exception set.
bool gather_samples(PyObject* sequence, Samples& samples) {
    // These macros check nothing: sequence has to be what PySequence_Fast returned. The items are
    // borrowed from it.
    const Py_ssize_t count = PySequence_Fast_GET_SIZE(sequence);
    PyObject** const items = PySequence_Fast_ITEMS(sequence);
    for (Py_ssize_t i = 0; i < count; ++i) {
        Py_buffer view;
        if (PyObject_GetBuffer(items[i], &view, PyBUF_SIMPLE) != 0) {
            // Replaces the exception PyObject_GetBuffer set with one that names the index and type
            // of the item.
            PyErr_Format(PyExc_TypeError, "samples[%zd] must be a bytes-like object, not %.100s", i,
                         Py_TYPE(items[i])->tp_name);
            return false;
        }
        const auto size = static_cast<std::size_t>(view.len);
        // Subtracting from the limit cannot wrap, since the bytes held never exceed it. With
        // 0x7FFFFFF0 held, 15 more fit and 16 do not.
        const bool fits = size <= kMaxSampleBytes - samples.bytes.size();
        if (fits) {
            const auto* data = static_cast<const std::uint8_t*>(view.buf);
            samples.bytes.insert(samples.bytes.end(), data, data + size);
            samples.sizes.push_back(static_cast<std::uint32_t>(size));
        }
        PyBuffer_Release(&view);
        if (!fits) {
            PyErr_SetString(PyExc_ValueError, "the samples come to 2 GiB or more");
            return false;
        }
    }
    return true;
}

PyObject* train_dictionary(PyObject*, PyObject* args, PyObject* kwargs) {
    static const char* keywords[] = {"dict_size", "samples", nullptr};
    Py_ssize_t capacity = 0;
    PyObject* given = nullptr;
    // "O" stores a borrowed reference, so the early returns have nothing to release.
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "nO:train_dictionary", keyword_list(keywords),
                                     &capacity, &given)) {
        return nullptr;
    }
    // "n" parses a signed number, so negative sizes arrive here and are refused. The upper bound
    // lets capacity be passed on as uint32_t.
    if (capacity < ZELTRA_MIN_DICTIONARY_CAPACITY || capacity > static_cast<Py_ssize_t>(UINT32_MAX)) {
        return PyErr_Format(PyExc_ValueError, "dict_size must be %d to %lu bytes, not %zd",
                            ZELTRA_MIN_DICTIONARY_CAPACITY, static_cast<unsigned long>(UINT32_MAX),
                            capacity);
    }
    PyObject* const sequence = PySequence_Fast(given, "samples must be a sequence of bytes-like objects");
    if (sequence == nullptr) return nullptr;
    Samples samples;
    bool gathered = false;
    // A C++ exception must not unwind into the interpreter's C code; running out of memory becomes
    // MemoryError, with gathered still false.
    try {
        gathered = gather_samples(sequence, samples);
    } catch (const std::bad_alloc&) {
        PyErr_NoMemory();
    }
    Py_DECREF(sequence);
    if (!gathered) return nullptr;
    const auto count = static_cast<std::uint32_t>(samples.sizes.size());
    if (samples.sizes.size() < ZELTRA_MIN_TRAINING_SAMPLES) {
        return PyErr_Format(PyExc_ValueError, "training needs at least %d samples, not %u",
                            ZELTRA_MIN_TRAINING_SAMPLES, count);
    }
    OutputBytes dictionary;
    if (!dictionary.reserve(static_cast<std::size_t>(capacity))) return nullptr;
    const std::uint32_t size = without_gil([&] {
        return zeltra_train_dictionary(dictionary.data(), static_cast<std::uint32_t>(capacity),
                                       samples.bytes.data(), samples.sizes.data(), count);
    });
    // Zero is the trainer's one sign of failure and does not tell the causes apart, so the message
    // gives both.
    if (size == 0) {
        PyErr_SetString(PyExc_ValueError, "cannot train a dictionary: the samples share nothing "
                                          "(or memory ran out)");
        return nullptr;
    }
    return dictionary.finish(size);
}

// The flags must match the function's signature: METH_KEYWORDS makes CPython pass kwargs as a
// third argument. It takes the signature shown by help() from the docstring up to "--".
PyMethodDef train_methods[] = {
    {"train_dictionary", as_method(train_dictionary), METH_VARARGS | METH_KEYWORDS,
     "train_dictionary(dict_size, samples)\n--\n\n"
     "Train a dictionary of at most dict_size bytes (256 or more; 65536 is a\n"
     "good size) on samples, a sequence of bytes-like objects, one sample\n"
     "each: the stretches the most samples share, the most valuable last.\n"
     "Returns it as bytes, for zdict=; the same samples give the same bytes.\n"
     "It may be shorter when the samples share less. Raises ValueError for\n"
     "fewer than 2 samples, samples that share nothing, or 2 GiB of them."},
    {nullptr, nullptr, 0, nullptr}};

}  // namespace

bool add_train_function(PyObject* module) { return PyModule_AddFunctions(module, train_methods) == 0; }

}  // namespace zeltra::python

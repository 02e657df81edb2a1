/*
 * Keeps one exception class in a static pointer, which add_error_class() has to set before
 * raise_error() can use it.
 */
#include "errors.h"

namespace zeltra::python {
namespace {

// Owned by the module, which is never unloaded.
PyObject* error_class = nullptr;

constexpr const char kErrorDoc[] =
    "Data that is not a valid zeltra block or .zlt stream: damaged, cut short,\n"
    "foreign or followed by trailing bytes. The message is the library's reason.\n"
    "\n"
    "A subclass of ValueError: the fault is in a value handed in, as for\n"
    "binascii.Error or json.JSONDecodeError, so code that checks its input with\n"
    "`except ValueError` catches it as well.";

}  // namespace

bool add_error_class(PyObject* module) {
    error_class = PyErr_NewExceptionWithDoc("zeltra.ZeltraError", kErrorDoc, PyExc_ValueError, nullptr);
    if (error_class == nullptr) return false;
    // PyModule_AddObject takes over a reference only when it succeeds: this extra one goes to the
    // module, while the static pointer keeps its own. On failure the extra one is still held here
    // and is dropped below.
    Py_INCREF(error_class);
    if (PyModule_AddObject(module, "ZeltraError", error_class) != 0) {
        Py_DECREF(error_class);
        return false;
    }
    return true;
}

PyObject* raise_error(const char* message) {
    PyErr_SetString(error_class, message);
    return nullptr;
}

}  // namespace zeltra::python

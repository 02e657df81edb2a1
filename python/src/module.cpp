// zeltra._zeltra: the compiled half of the package zeltra. The pure-Python
// half (zeltra/__init__.py) re-exports it and adds the file object.
#include "block_functions.h"
#include "codec/zeltra.h"
#include "compressor.h"
#include "context.h"
#include "decompressor.h"
#include "errors.h"
#include "frame_functions.h"
#include "frame_queries.h"
#include "index.h"
#include "python_api.h"
#include "train_function.h"

namespace zeltra::python {
namespace {

// With METH_NOARGS the second parameter is unused; Python has already refused any arguments.
PyObject* library_version(PyObject*, PyObject*) { return PyUnicode_FromString(zeltra_version_string()); }

PyMethodDef module_methods[] = {
    {"library_version", library_version, METH_NOARGS,
     "library_version()\n--\n\n"
     "The version of the zeltra library this module is linked with, \"5.27.0\"."},
    {nullptr, nullptr, 0, nullptr}};

// The -1 says that the module keeps its state in C globals, such as the FrameInfo type, and so
// does not support a separate copy per sub-interpreter.
PyModuleDef module_definition = {
    PyModuleDef_HEAD_INIT,
    "zeltra._zeltra",
    "The compiled part of zeltra; use the package zeltra.",
    -1,
    module_methods,
    nullptr,
    nullptr,
    nullptr,
    nullptr};

}  // namespace
}  // namespace zeltra::python

// The import system looks for PyInit_ followed by the last part of the module's name, here
// _zeltra, hence the two underscores.
PyMODINIT_FUNC PyInit__zeltra() {
    using namespace zeltra::python;
    PyObject* const module = PyModule_Create(&module_definition);
    if (module == nullptr) return nullptr;
    // The chain stops at the first step that fails and leaves that step's exception for the import
    // to raise.
    if (PyModule_AddStringConstant(module, "__version__", ZELTRA_VERSION_STRING) != 0 ||
        !add_error_class(module) || !add_block_functions(module) || !add_frame_functions(module) ||
        !add_compressor_type(module) || !add_decompressor_type(module) || !add_context_type(module) ||
        !add_frame_queries(module) || !add_index_type(module) || !add_train_function(module)) {
        // Drops the half-filled module along with the references it took so far.
        Py_DECREF(module);
        return nullptr;
    }
    return module;
}

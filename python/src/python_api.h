// The CPython C API for every source of the extension, and the small pieces
// of glue they share: argument lists, method tables and the GIL.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstddef>

namespace zeltra::python {

// PyArg_ParseTupleAndKeywords wants writable strings; keyword lists are
// string literals.
template <std::size_t N>
char** keyword_list(const char* (&names)[N]) {
    return const_cast<char**>(names);
}

// A method table entry for a function of any of the calling conventions
// (PyCFunctionWithKeywords, ...), which CPython stores as a PyCFunction.
template <typename Function>
PyCFunction as_method(Function function) {
    return reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(function));
}

// Creates the class of definition and adds it to module as name;
// false with an exception set.
inline bool add_type(PyObject* module, PyType_Spec* definition, const char* name) {
    PyObject* const type = PyType_FromSpec(definition);
    if (type == nullptr) return false;
    const int added = PyModule_AddObjectRef(module, name, type);
    Py_DECREF(type);
    return added == 0;
}

// Runs work with the GIL released; the library neither touches Python
// objects nor calls back into Python.
template <typename Work>
auto without_gil(Work&& work) {
    PyThreadState* const state = PyEval_SaveThread();
    auto result = work();
    PyEval_RestoreThread(state);
    return result;
}

}  // namespace zeltra::python

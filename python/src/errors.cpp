/*
 * Creates the Python exception and the enum of its codes, and raises the one with a member of the
 * other attached. add_error_class() stores both classes in globals that raise_error() uses
 * unchecked, so it has to succeed before the first error is raised.
 */
#include "errors.h"

namespace zeltra::python {
namespace {

// Owned by the module, which is never unloaded.
PyObject* error_class = nullptr;
PyObject* code_class = nullptr;

constexpr const char kErrorDoc[] =
    "Data that is not a valid zeltra block or .zlt stream: damaged, cut short,\n"
    "foreign or followed by trailing bytes. The message is the library's reason;\n"
    "code is its zeltra.ErrorCode, the same number as the C interface's\n"
    "zeltra_error, which does not change between versions: compare that, not\n"
    "the message.\n"
    "\n"
    "A subclass of ValueError: the fault is in a value handed in, as for\n"
    "binascii.Error or json.JSONDecodeError, so code that checks its input with\n"
    "`except ValueError` catches it as well.";

// The names of zeltra_error, from 1 on, without ZELTRA_ERROR_.
constexpr const char* kCodeNames[] = {
    "NOT_A_FRAME",         "TRAILING_DATA",     "UNSUPPORTED_VERSION", "UNKNOWN_FLAGS",
    "INVALID_BLOCK_SIZE",  "BLOCK_SIZE_ABOVE_LIMIT", "DAMAGED_BLOCK", "CONTENT_SIZE_MISMATCH",
    "CHECKSUM_MISMATCH",   "UNEXPECTED_END",    "INVALID_ARGUMENT",    "OUTPUT_TOO_SMALL",
    "INPUT_AFTER_END",     "OUT_OF_MEMORY",     "SYSTEM_ERROR",        "MEMORY_LIMIT",
    "DICTIONARY_NEEDED",   "DICTIONARY_MISMATCH",
};
// There are 18 names, so the last code must be 18. This catches a code added at the end of the
// enum without a name, but not two names in the wrong order: each name's position alone gives its
// number.
static_assert(sizeof kCodeNames / sizeof *kCodeNames == ZELTRA_ERROR_DICTIONARY_MISMATCH);

// enum.IntEnum("ErrorCode", [(name, value), ...], module="zeltra").
PyObject* make_code_class() {
    PyObject* const members = PyList_New(0);
    if (members == nullptr) return nullptr;
    int value = 1;
    for (const char* name : kCodeNames) {
        // Pairs run from ("NOT_A_FRAME", 1) to ("DICTIONARY_MISMATCH", 18). The list takes its own
        // reference to each, so this one is dropped in either case.
        PyObject* const pair = Py_BuildValue("(si)", name, value++);
        if (pair == nullptr || PyList_Append(members, pair) != 0) {
            Py_XDECREF(pair);
            Py_DECREF(members);
            return nullptr;
        }
        Py_DECREF(pair);
    }
    PyObject* result = nullptr;
    // Each step runs only if the one before it succeeded, so the first failure leaves its
    // exception set and the releases below cope with the nulls.
    PyObject* const enum_module = PyImport_ImportModule("enum");
    PyObject* const int_enum = enum_module != nullptr ? PyObject_GetAttrString(enum_module, "IntEnum") : nullptr;
    PyObject* const args = int_enum != nullptr ? Py_BuildValue("(sO)", "ErrorCode", members) : nullptr;
    PyObject* const kwargs = args != nullptr ? Py_BuildValue("{ss}", "module", "zeltra") : nullptr;
    if (kwargs != nullptr) result = PyObject_Call(int_enum, args, kwargs);
    Py_XDECREF(kwargs);
    Py_XDECREF(args);
    Py_XDECREF(int_enum);
    Py_XDECREF(enum_module);
    Py_DECREF(members);
    return result;
}

}  // namespace

bool add_error_class(PyObject* module) {
    code_class = make_code_class();
    // PyModule_AddObjectRef() does not steal the reference, so the global keeps its own even if
    // Python code deletes the module's attribute.
    if (code_class == nullptr || PyModule_AddObjectRef(module, "ErrorCode", code_class) != 0) return false;
    error_class = PyErr_NewExceptionWithDoc("zeltra.ZeltraError", kErrorDoc, PyExc_ValueError, nullptr);
    if (error_class == nullptr) return false;
    return PyModule_AddObjectRef(module, "ZeltraError", error_class) == 0;
}

PyObject* raise_error(const char* message, zeltra_error code) {
    PyObject* const error = PyObject_CallFunction(error_class, "s", message);
    // If the exception or its code cannot be built, the error from that step stays set instead. A
    // code without a member, such as 0, thus ends in the enum's own ValueError.
    PyObject* const code_object = error != nullptr ? PyObject_CallFunction(code_class, "i", int{code}) : nullptr;
    if (code_object != nullptr && PyObject_SetAttrString(error, "code", code_object) == 0) {
        PyErr_SetObject(error_class, error);
    }
    Py_XDECREF(code_object);
    Py_XDECREF(error);
    return nullptr;
}

}  // namespace zeltra::python

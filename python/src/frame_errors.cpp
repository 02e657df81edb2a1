/*
 * Turns an error result of the frame library into a pending Python exception; its null return lets
 * a caller pass it on as its own result.
 */
#include "frame_errors.h"

#include <string>

#include "errors.h"
#include "zeltra_frame.h"

namespace zeltra::python {

PyObject* raise_frame_error(std::size_t code) {
    const char* const reason = zeltra_error_string(code);
    switch (zeltra_get_error_code(code)) {
    case ZELTRA_ERROR_OUT_OF_MEMORY:
        // PyErr_NoMemory returns null itself, so this case ends like the others.
        return PyErr_NoMemory();
    case ZELTRA_ERROR_SYSTEM_ERROR:
        PyErr_SetString(PyExc_RuntimeError, reason);
        return nullptr;
    case ZELTRA_ERROR_MEMORY_LIMIT:
        // The library names no argument; here it is memory_limit.
        return raise_error((std::string(reason) + " (memory_limit raises it)").c_str(), ZELTRA_ERROR_MEMORY_LIMIT);
    default:
        return raise_error(reason, zeltra_get_error_code(code));
    }
}

}  // namespace zeltra::python

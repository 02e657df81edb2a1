#include "frame_errors.h"

#include <cstring>
#include <string>

#include "errors.h"
#include "zeltra_frame.h"

namespace zeltra::python {

PyObject* raise_frame_error(std::size_t code) {
    const char* const reason = zeltra_error_string(code);
    if (std::strcmp(reason, "out of memory") == 0) return PyErr_NoMemory();
    if (std::strcmp(reason, "cannot start a thread") == 0) {
        PyErr_SetString(PyExc_RuntimeError, reason);
        return nullptr;
    }
    // The library names no argument; here it is memory_limit.
    if (std::strncmp(reason, "decoding needs ", 15) == 0) {
        return raise_error((std::string(reason) + " (memory_limit raises it)").c_str());
    }
    return raise_error(reason);
}

}  // namespace zeltra::python

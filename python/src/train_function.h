// zeltra.train_dictionary: a dictionary for small data, trained on samples.
#pragma once

#include "python_api.h"

namespace zeltra::python {

bool add_train_function(PyObject* module);

}  // namespace zeltra::python

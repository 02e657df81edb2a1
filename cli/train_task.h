// --train: a dictionary from sample files.
#pragma once

#include "cli/options.h"

namespace zeltra::cli {

// Reads every input named (walking directories with -r) as one sample, trains
// a dictionary of at most options.max_dictionary bytes on them and writes it
// to options.output, replacing a file there only with -f. Reports what fails
// and writes nothing then; returns whether it succeeded.
bool train_dictionary(const Options& options);

}  // namespace zeltra::cli

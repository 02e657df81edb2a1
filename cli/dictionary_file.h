// The file that -D names: a dictionary, read whole once for every input.
#pragma once

#include <memory>
#include <string>

#include "frame/dictionary.h"

namespace zeltra::cli {

// The bytes of the file at path; throws std::runtime_error with the reason
// when it cannot be read or is 4 GiB or more.
std::shared_ptr<const frame::Dictionary> read_dictionary(const std::string& path);

}  // namespace zeltra::cli

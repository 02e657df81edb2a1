// A frame that cannot be read or written; what() is the reason as the tool
// prints it after the file name.
#pragma once

#include <stdexcept>

namespace zeltra::frame {

class FrameError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace zeltra::frame

/*
 * Turns a Fault into fixed English text by using the enum value as an index into a static table,
 * so nothing is allocated and the pointer stays valid.
 */
#include "frame/frame_fault.h"

namespace zeltra::frame {

const char* fault_text(Fault fault) {
    // The texts stand in the order of Fault's enumerators; a missing or misplaced line shifts the
    // reasons after it.
    static const char* const kTexts[kFaultCount] = {
        "no error",
        "not a zeltra file",
        "trailing data after the end of the frame",
        "unsupported format version",
        "unknown format flags",
        "invalid block size",
        "block size above the decoder's limit",
        "damaged block",
        "content size mismatch",
        "checksum mismatch",
        "unexpected end of input",
        "invalid argument",
        "output buffer too small",
        "input after the end of the frame",
        "out of memory",
        "cannot start a thread",
        "memory limit exceeded",
        "the frame needs a dictionary",
        "wrong dictionary for the frame",
    };
    const unsigned index = static_cast<unsigned>(fault);
    return index < kFaultCount ? kTexts[index] : "unknown error";
}

}  // namespace zeltra::frame

// The driver's process exit codes.
#pragma once

namespace zeltra::driver {

enum ExitCode : int {
    kExitSuccess = 0,
    kExitFileError = 1,       // a file cannot be opened, read or written
    kExitOutOfMemory = 2,
    kExitCompressFailed = 3,
    kExitSyntaxError = 6,
    kExitNoData = 7,
    kExitInvalidBlock = 8,    // not a block, or a block that does not decode
    kExitInvalidLevel = 9,
    kExitCheckFailed = -1,    // a decoder's result differs from the input
};

}  // namespace zeltra::driver

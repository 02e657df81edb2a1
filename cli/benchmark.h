// -b: how fast each level compresses and decompresses an input, and how
// small it makes it, measured in memory.
#pragma once

#include "cli/input_file.h"
#include "cli/options.h"

namespace zeltra::cli {

// Reads the input whole, then for each level of options.benchmark prints a
// line as zstd -b does:
//  " 6#name              :   1000000 ->    312345 (x3.202),   21.4 MB/s,  650.2 MB/s"
// (level, name, size, compressed size, size / compressed size, compression
// and decompression speed, of the fastest of the runs). Throws
// std::runtime_error when a level's frame does not decode to the input.
void benchmark_input(const Options& options, InputFile& input);

}  // namespace zeltra::cli

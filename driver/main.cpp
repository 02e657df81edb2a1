// zeltra_test [cX|d] infile outfile: compresses a file and proves the block
// with both decoders, or decompresses a block file.
#include <string>
#include <vector>

#include "driver/run.h"

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argc > 0 ? argv + 1 : argv, argv + argc);
    return zeltra::driver::run(arguments);
}

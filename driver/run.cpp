/*
 * Takes one run through a fixed sequence: banner, argument checks, opening both files, reading the
 * whole input into memory, then compressing or decompressing it. The first step that fails ends
 * the run with its exit code, and the handles' destructors close what is open. Arguments are
 * checked before a file is touched, so a wrong level leaves an existing output as it was.
 */
#include "driver/run.h"

#include <cstdio>

#include "driver/command_line.h"
#include "driver/compress_mode.h"
#include "driver/decompress_mode.h"
#include "driver/exit_codes.h"
#include "driver/input_file.h"
#include "driver/messages.h"
#include "driver/output_file.h"
#include "driver/platform.h"

namespace zeltra::driver {

int run(const std::vector<std::string>& arguments) {
    print_banner();
    if (arguments.size() != 3) {
        print_usage();
        return kExitSyntaxError;
    }
    const auto mode = parse_mode(arguments[0]);
    if (!mode) {
        std::printf("\n Error: Invalid compression level.");
        return kExitInvalidLevel;
    }
    print_library_info();

    platform::FileHandle input = platform::open_for_reading(arguments[1]);
    if (!input.is_open()) {
        std::printf("\n Error: Opening input file.");
        return kExitFileError;
    }
    std::printf("\n arg3: %s", arguments[2].c_str());
    // The input must be open by now, because open_output compares the two files before it
    // truncates anything.
    platform::FileHandle output = open_output(arguments[2], input);
    if (!output.is_open()) {
        std::printf("\n Error: Opening output file.");
        return kExitFileError;
    }

    InputData data;
    int status = read_input(input, mode->compress ? kMaxCompressInput : kMaxBlockFile, data);
    if (status != kExitSuccess) return status;
    status = mode->compress ? compress_file(data.bytes.get(), data.size, mode->window, output)
                            : decompress_file(data.bytes.get(), data.size, output);
    if (status != kExitSuccess) return status;

    input.close();
    output.close();  // a temporary output goes away here
    std::printf("\n All done!");
    return kExitSuccess;
}

}  // namespace zeltra::driver

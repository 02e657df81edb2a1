/*
 * Writes the driver's fixed texts to standard output and pairs three failure messages with their
 * exit codes. Each text opens with a newline, so it starts on a fresh line whatever was printed
 * before it; only the banner and the library information also end with one. The report functions
 * return the code rather than exit, so a caller can print and leave in one return statement.
 */
#include "driver/messages.h"

#include <cstdio>

#include "codec/zeltra.h"
#include "driver/exit_codes.h"

namespace zeltra::driver {

void print_banner() {
    std::printf("\n -------------------------------------------");
    std::printf("\n ZELTRA Test Application v2.00");
    std::printf("\n Lossless LZ77 block codec, compressor and two decoders");
    std::printf("\n Copyright (C) the ZELTRA developers");
    std::printf("\n Compresses a file, then proves the block with both decoders");
    std::printf("\n -------------------------------------------\n");
}

void print_usage() {
    std::printf("\n Command line syntax error!");
    std::printf("\n USAGE: zeltra_test [cX|d] infile outfile");
    std::printf("\n  Where X is the compression level, 1 to 9.");
    std::printf("\n Examples: ");
    std::printf("\n  zeltra_test c6 myfile.tst comp.tst[/TEMP]");
    std::printf("\n   -compressed myfile.tst to comp.tst with 6th level of compression.");
    std::printf("\n  zeltra_test d comp.tst myfile.tst");
    std::printf("\n   -decompresses comp.tst to myfile.tst.");
}

void print_library_info() {
    LibraryInfo info{};
    get_library_info(&info);
    // The casts give printf the int that %d requires, whatever integer types the fields have.
    std::printf("\n Algorithm revision: %d.%d", static_cast<int>(info.revision_major),
                static_cast<int>(info.revision_minor));
    std::printf("\n Small decompressor size: %d", static_cast<int>(info.small_decoder_size));
    std::printf("\n Fast decompressor size:  %d\n", static_cast<int>(info.fast_decoder_size));
}

int report_out_of_memory() {
    std::printf("\n Error: Not enough memory.");
    return kExitOutOfMemory;
}

int report_read_failure() {
    std::printf("\n Error: Reading input file.");
    return kExitFileError;
}

// Shares its exit code with a read failure; only the text tells the two apart.
int report_write_failure() {
    std::printf("\n Error: Writing output file.");
    return kExitFileError;
}

}  // namespace zeltra::driver

// What zeltra_test prints, piece by piece, for building whole expected outputs.
#pragma once

#include <string>

namespace zeltra::driver_test {

// Tests compare the complete output, so every space and line break counts. This text ends with a
// newline and the next piece begins with one, which leaves an empty line between them.
inline const std::string kBanner =
    "\n -------------------------------------------"
    "\n ZELTRA Test Application v2.00"
    "\n Lossless LZ77 block codec, compressor and two decoders"
    "\n Copyright (C) the ZELTRA developers"
    "\n Compresses a file, then proves the block with both decoders"
    "\n -------------------------------------------\n";

inline const std::string kUsage =
    "\n Command line syntax error!"
    "\n USAGE: zeltra_test [cX|d] infile outfile"
    "\n  Where X is the compression level, 1 to 9."
    "\n Examples: "
    "\n  zeltra_test c6 myfile.tst comp.tst[/TEMP]"
    "\n   -compressed myfile.tst to comp.tst with 6th level of compression."
    "\n  zeltra_test d comp.tst myfile.tst"
    "\n   -decompresses comp.tst to myfile.tst.";

inline const std::string kLibraryInfo =
    "\n Algorithm revision: 5.27"
    "\n Small decompressor size: 468"
    "\n Fast decompressor size:  814\n";

// Everything up to and including the "arg3" line.
inline std::string opened(const std::string& output_argument) {
    // The argument is echoed exactly as given, even when its "/TEMP" part selects a temporary
    // file.
    return kBanner + kLibraryInfo + "\n arg3: " + output_argument;
}

inline const std::string kCompressing = "\n Compressing ..\n";
inline const std::string kBothChecksPass =
    "\n Testing decompression of fast decompressor.. OK."
    "\n Testing decompression of small decompressor.. OK.";
// There is no final newline, so an exact comparison also proves that nothing is printed
// afterwards.
inline const std::string kAllDone = "\n All done!";

// Twenty bytes "a" and the block they compress to.
inline const std::string kTwentyA(20, 'a');
// The bytes are "KW", the size 20 as 14 00 00 00 with the lowest byte first, four checksum bytes,
// and the stream from byte 10. The explicit length of 18 is needed because the text would
// otherwise end at the first zero byte.
inline const std::string kTwentyABlock(
    "KW\x14\x00\x00\x00\x22\x32\x32\x32\x70\x51\xD8\x20\x00\x00\x00\x90", 18);

}  // namespace zeltra::driver_test

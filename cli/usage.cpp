/*
 * Prints the help and version texts to standard output with printf. The level range, the default
 * level and the frame format number are taken from the constants of the frame code, and the
 * release from version_string, so these follow the code they describe. The rest of the help is
 * fixed text, to be edited by hand when an option or its default changes.
 */
#include "cli/usage.h"

#include <cstdio>
#include <string>

#include "codec/zeltra.h"
#include "frame/frame_format.h"
#include "frame/levels.h"

namespace zeltra::cli {

// docs/cli.md shows this text as it stands; a test keeps the two equal.
void print_help() {
    // Built as one string first, so that the format below can pad the whole range as a single
    // column. If the limits were 1 and 12 it would read "-1 ... -12", 10 characters that %-20s
    // fills up with 10 blanks.
    const std::string levels = "-" + std::to_string(frame::kMinLevel) + " ... -" + std::to_string(frame::kMaxLevel);
    // The four arguments at the end match the conversions by position: the level range, the
    // default level, then the lowest level for --fast and the highest for --best. As this is a
    // format string, a literal percent sign added to the text must be written twice. Descriptions
    // start after 23 characters: 2 blanks, the 20 of the padded field and 1 more. The --dictionary
    // option fills all 23 itself, which is why its description begins on the next line.
    std::printf(
        "Usage: zeltra [OPTION]... [FILE]...\n"
        "Compress FILEs to FILE.zlt, or decompress FILE.zlt to FILE, keeping the inputs.\n"
        "With no FILE, or when FILE is -, read standard input and write standard output.\n"
        "\n"
        "  %-20s level (default %d)\n"
        "      --level=N        level N\n"
        "      --fast           level %d, the fastest\n"
        "      --best           level %d, the smallest output\n"
        "  -z, --compress       compress (default)\n"
        "  -d, --decompress     decompress; also when invoked as unzeltra\n"
        "  -t, --test           decode and check; write nothing\n"
        "  -l, --list           print, per file: compressed and original size, ratio,\n"
        "                       block count, checksum; with -v, each frame and block\n"
        "  -b[N]                benchmark each FILE from level N (default: the level)\n"
        "  -e N                 with -b: up to level N (default: the first)\n"
        "  -i N                 with -b: run each level and way at least N seconds\n"
        "                       (default 1, 0 = once)\n"
        "      --train          train a dictionary on the FILEs, one sample each, and\n"
        "                       write it to -o DICT\n"
        "      --maxdict=SIZE   with --train: its largest size, with K/M suffixes\n"
        "                       (256 to 256M, default 64K)\n"
        "  -c, --stdout         write to standard output\n"
        "  -o, --output=FILE    write to FILE (a single input only)\n"
        "  -S, --suffix=SUF     suffix of compressed files (default .zlt)\n"
        "  -r, --recursive      take the files under each directory FILE\n"
        "  -k, --keep           keep input files (the default)\n"
        "      --rm             remove each input after it succeeded\n"
        "  -f, --force          overwrite existing outputs; write compressed data to a\n"
        "                       terminal; take links and special files\n"
        "  -T, --threads=N      worker threads, 0 = one per usable CPU (default 0)\n"
        "  -B, --block-size=N   block size, with K/M suffixes (64K to 256M, default 1M)\n"
        "      --seekable       with a seek table at the end, for --range (older\n"
        "                       releases refuse such a file)\n"
        "      --no-seekable    without one (default)\n"
        "      --compact        files of up to 65535 bytes in a compact frame, 26 bytes\n"
        "                       smaller (older releases refuse such a file)\n"
        "      --range=A-B      with -d: only the bytes from A to B (B excluded, or\n"
        "                       A- to the end), decoding only their blocks\n"
        "  -D, --dictionary=DICT\n"
        "                       use the file DICT as a dictionary: what is compressed\n"
        "                       with it decompresses only with the same DICT\n"
        "  -M, --memory=SIZE    memory for decoding blocks, with K/M/G suffixes; fewer\n"
        "                       blocks at once, then refusal (default 1G, 0 = no limit)\n"
        "  -q, --quiet          no messages but errors\n"
        "  -v, --verbose        more messages\n"
        "      --progress       progress on standard error (default: when it is a\n"
        "                       terminal)\n"
        "      --no-progress    no progress line\n"
        "  -h, --help           print this help and exit\n"
        "  -V, --version        print the version and exit\n"
        "\n"
        "Exit status: 0 on success, 1 when an input failed, 2 for a bad command line.\n",
        levels.c_str(), frame::kDefaultLevel, frame::kMinLevel, frame::kMaxLevel);
}

// Gives the release and the frame format as separate numbers, since a file's readability depends
// on the format. The cast makes the argument exactly what %u expects, whatever integer type the
// constant has, because printf does not convert its arguments to fit the format.
void print_version() {
    std::printf("zeltra %s (.zlt frame format %u)\n", version_string(), static_cast<unsigned>(frame::kVersion));
}

}  // namespace zeltra::cli

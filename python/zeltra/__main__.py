"""python3 -m zeltra: compress and decompress .zlt files, with the main
options of the zeltra tool, as python3 -m gzip does for .gz files.

Compressing NAME writes NAME.zlt, decompressing NAME.zlt writes NAME, and
the inputs are kept. With no FILE, or for -, standard input goes to standard
output. Frames are written as the tool writes them from a pipe (without the
content size); each side reads the other's. An output appears only once it
is complete, and an existing one only goes with -f.
"""

import argparse
import os
import shutil
import sys
import tempfile

import zeltra

SUFFIX = ".zlt"
PIECE = 1 << 20
LEVELS = range(1, 13)


class Refused(Exception):
    """A file left alone, with the reason the tool would give, and the name
    it concerns when that is the output's."""

    def __init__(self, reason, name=None):
        super().__init__(reason)
        self.name = name


def memory_size(text):
    """--memory's SIZE in bytes: digits and an optional K, M or G (powers of 1024)."""
    shift = {"K": 10, "M": 20, "G": 30}.get(text[-1:].upper(), 0)
    digits = text[:-1] if shift else text
    if not digits.isdigit() or not digits.isascii():
        raise argparse.ArgumentTypeError(f"invalid memory size '{text}' (bytes, K, M or G; 0 for no limit)")
    return int(digits) << shift


def parse_arguments(argv):
    parser = argparse.ArgumentParser(
        prog="python3 -m zeltra",
        usage="%(prog)s [-1 ... -12] [-z | -d | -t] [-c | -o FILE] [-k] [-f] [-T N] [-M SIZE] [FILE ...]",
        description="Compress FILEs to FILE.zlt, or decompress FILE.zlt to FILE, keeping the inputs. "
        "With no FILE, or when FILE is -, read standard input and write standard output. "
        "-1 ... -12 set the level (default 6).")
    for level in LEVELS:
        parser.add_argument(f"-{level}", dest="level", action="store_const", const=level,
                            help=argparse.SUPPRESS)
    modes = parser.add_mutually_exclusive_group()
    modes.add_argument("-z", "--compress", dest="mode", action="store_const", const="compress",
                       help="compress (default)")
    modes.add_argument("-d", "--decompress", dest="mode", action="store_const", const="decompress",
                       help="decompress")
    modes.add_argument("-t", "--test", dest="mode", action="store_const", const="test",
                       help="decode and check; write nothing")
    parser.add_argument("-c", "--stdout", action="store_true", help="write to standard output")
    parser.add_argument("-o", "--output", metavar="FILE", help="write to FILE (a single input only)")
    parser.add_argument("-k", "--keep", action="store_true", help="keep input files (the default)")
    parser.add_argument("-f", "--force", action="store_true",
                        help="overwrite existing outputs; write compressed data to a terminal")
    parser.add_argument("-T", "--threads", type=int, default=0, metavar="N",
                        help="worker threads, 0 = one per usable CPU (default 0)")
    parser.add_argument("-M", "--memory", type=memory_size, default=None, metavar="SIZE",
                        help="memory for decoding blocks, with K/M/G suffixes (default 1G, 0 = no limit)")
    parser.add_argument("-V", "--version", action="version", version=f"%(prog)s {zeltra.__version__}")
    parser.add_argument("files", nargs="*", metavar="FILE")
    parser.set_defaults(level=6, mode="compress")
    args = parser.parse_args(argv)
    args.files = args.files or ["-"]
    if args.output is not None and len(args.files) > 1:
        parser.error("--output takes a single input")
    if args.threads < 0:
        parser.error("--threads takes a number from 0")
    return args


def output_name(name, args):
    """Where the result of the input NAME goes: a path, or None for standard output."""
    if args.mode == "test" or args.stdout:
        return None
    if args.output is not None:
        return None if args.output == "-" else args.output
    if name == "-":
        return None
    if args.mode == "compress":
        return name + SUFFIX
    if not name.endswith(SUFFIX) or name == SUFFIX:
        raise Refused(f"unknown suffix (not {SUFFIX}); use -c or -o")
    return name[: -len(SUFFIX)]


def package_threads(tool_threads):
    """The package's threads for the tool's -T N, whose 0 is every usable CPU."""
    return -1 if tool_threads == 0 else tool_threads


def convert(source, target, args):
    """Compresses or decompresses source into target (None: decode and drop)."""
    threads = package_threads(args.threads)
    if args.mode == "compress":
        compressor = zeltra.ZeltraCompressor(args.level, threads=threads)
        while piece := source.read(PIECE):
            target.write(compressor.compress(piece))
        target.write(compressor.flush())
        return
    with zeltra.open(source, "rb", threads=threads, memory_limit=args.memory) as frames:
        while piece := frames.read(PIECE):
            if target is not None:
                target.write(piece)


def write_file(path, source, like, args):
    """Writes path through a temporary file beside it, renamed once complete."""
    if os.path.isdir(path):
        raise Refused("is a directory", path)
    if os.path.lexists(path) and not args.force:
        raise Refused("file exists; use -f to overwrite", path)
    folder = os.path.dirname(path) or "."
    hidden = "." + os.path.basename(path) + "."
    with tempfile.NamedTemporaryFile(dir=folder, prefix=hidden, delete=False) as out:
        try:
            convert(source, out, args)
            out.flush()
            if like is not None:
                shutil.copystat(like, out.name)
        except BaseException:
            os.unlink(out.name)
            raise
    os.replace(out.name, path)


def process(name, args):
    target = output_name(name, args)
    reading_stdin = name == "-"
    stdout = sys.stdout.buffer
    if target is None and args.mode == "compress" and stdout.isatty() and not args.force:
        raise Refused("refusing to write compressed data to a terminal; use -f to force")
    if os.path.isdir(name):
        raise Refused("is a directory")
    source = sys.stdin.buffer if reading_stdin else open(name, "rb")
    try:
        if args.mode != "compress" and source.isatty() and not args.force:
            raise Refused("refusing to read compressed data from a terminal; use -f to force")
        if target is None:
            convert(source, None if args.mode == "test" else stdout, args)
            stdout.flush()
        else:
            write_file(target, source, None if reading_stdin else name, args)
    finally:
        if not reading_stdin:
            source.close()


def main(argv=None):
    args = parse_arguments(argv)
    failed = False
    for name in args.files:
        try:
            process(name, args)
        except Refused as error:
            name, reason = error.name or name, str(error)
        except zeltra.ZeltraError as error:
            # The option that raises a memory limit is --memory here.
            reason = str(error).replace("(memory_limit raises it)", "(--memory=SIZE raises it)")
        except EOFError:
            reason = "unexpected end of file"
        except OSError as error:
            reason = error.strerror or str(error)
        else:
            continue
        print(f"zeltra: {'(stdin)' if name == '-' else name}: {reason}", file=sys.stderr)
        failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

"""Speed of zeltra.compress and zeltra.decompress beside the standard
library's gzip, lzma and zlib, from the same interpreter, on the files given
(folders stand for their files) concatenated:

    PYTHONPATH=build/python /usr/bin/python3 python/tools/benchmark.py ../shared/corpus

Each row gives the fastest of a few repetitions; MB/s counts 10^6 bytes of
uncompressed data per second. zeltra uses one thread per usable CPU (-1) unless
--threads says otherwise.
"""

import argparse
import gzip
import lzma
import pathlib
import time
import zlib

import zeltra


def read_input(paths):
    files = []
    for path in map(pathlib.Path, paths):
        files += sorted(p for p in path.iterdir() if p.is_file()) if path.is_dir() else [path]
    return b"".join(p.read_bytes() for p in files)


def fastest(function, argument, repetitions):
    best = float("inf")
    for _ in range(repetitions):
        start = time.perf_counter()
        result = function(argument)
        best = min(best, time.perf_counter() - start)
    return best, result


def main():
    parser = argparse.ArgumentParser(
        description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter
    )
    parser.add_argument("paths", nargs="+")
    parser.add_argument("--repetitions", type=int, default=3)
    parser.add_argument("--threads", type=int, default=-1)
    options = parser.parse_args()
    data = read_input(options.paths)

    codecs = [
        (f"zeltra (threads={options.threads})", level,
         lambda d, level=level: zeltra.compress(d, level, threads=options.threads), zeltra.decompress)
        for level in (1, 6, 9, 12)
    ] + [
        ("zlib", 6, lambda d: zlib.compress(d, 6), zlib.decompress),
        ("gzip", 6, lambda d: gzip.compress(d, 6, mtime=0), gzip.decompress),
        ("lzma", 6, lambda d: lzma.compress(d, preset=6), lzma.decompress),
    ]
    print(f"{len(data)} bytes, {zeltra.__version__}")
    print("| Codec | Level | Compressed | Ratio | Compress MB/s | Decompress MB/s |")
    print("| :-- | --: | --: | --: | --: | --: |")
    for name, level, compress, decompress in codecs:
        compress_time, packed = fastest(compress, data, options.repetitions)
        decompress_time, unpacked = fastest(decompress, packed, options.repetitions)
        if unpacked != data:
            raise SystemExit(f"{name} {level}: the data did not come back")
        print(f"| {name} | {level} | {len(packed)} | {len(packed) / len(data):.3f} | "
              f"{len(data) / compress_time / 1e6:.1f} | {len(data) / decompress_time / 1e6:.0f} |")


if __name__ == "__main__":
    main()

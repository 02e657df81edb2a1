"""ZELTRA compression: .zlt streams and single blocks.

The module has the shape of the standard library's gzip, bz2 and lzma:

- one-call functions: compress(), decompress();
- incremental objects: ZeltraCompressor, ZeltraDecompressor;
- open() and ZeltraFile, a file object over a .zlt file or stream;
- block-level functions for data kept outside .zlt files: compress_block(),
  decompress_block(), block_uncompressed_size(), inplace_margin().

Every function takes any object with the buffer protocol (bytes, bytearray,
memoryview, array.array, a contiguous numpy array) without copying it,
releases the GIL while the library works, and may be called from several
threads at once. Data that is not valid raises ZeltraError, a ValueError.
"""

from zeltra._file import ZeltraFile, open
from zeltra._zeltra import (
    ZeltraCompressor,
    ZeltraDecompressor,
    ZeltraError,
    __version__,
    block_uncompressed_size,
    compress,
    compress_block,
    decompress,
    decompress_block,
    inplace_margin,
    library_version,
)

__all__ = [
    "ZeltraCompressor",
    "ZeltraDecompressor",
    "ZeltraError",
    "ZeltraFile",
    "block_uncompressed_size",
    "compress",
    "compress_block",
    "decompress",
    "decompress_block",
    "inplace_margin",
    "library_version",
    "open",
]

"""ZELTRA compression: single blocks.

Block-level functions for data kept outside .zlt files: compress_block(),
decompress_block(), block_uncompressed_size(), inplace_margin().

Every function takes any object with the buffer protocol (bytes, bytearray,
memoryview, array.array, a contiguous numpy array) without copying it,
releases the GIL while the library works, and may be called from several
threads at once. Data that is not valid raises ZeltraError, a ValueError.
"""

from zeltra._zeltra import (
    ZeltraError,
    __version__,
    block_uncompressed_size,
    compress_block,
    decompress_block,
    inplace_margin,
    library_version,
)

__all__ = [
    "ZeltraError",
    "block_uncompressed_size",
    "compress_block",
    "decompress_block",
    "inplace_margin",
    "library_version",
]

"""ZELTRA compression: .zlt streams and single blocks.

The module has the shape of the standard library's gzip, bz2 and lzma:

- one-call functions: compress(), decompress(), and ZeltraContext for many
  small messages;
- incremental objects: ZeltraCompressor (with flush(FLUSH_SYNC)),
  ZeltraDecompressor;
- queries without decoding: frame_info(), content_size();
- skippable_frame(), for data that readers pass over;
- train_dictionary(), a dictionary for small data, from samples of it;
- open() and ZeltraFile, a file object over a .zlt file or stream, whose
  seeks on regular files read only the blocks they need;
- read_range() and ZeltraIndex, for ranges of a .zlt file's content;
- block-level functions for data kept outside .zlt files: compress_block(),
  decompress_block(), block_uncompressed_size(), inplace_margin().

Every function takes any object with the buffer protocol (bytes, bytearray,
memoryview, array.array, a contiguous numpy array) without copying it,
releases the GIL while the library works, and may be called from several
threads at once. Data that is not valid raises ZeltraError, a ValueError,
whose code is a zeltra.ErrorCode.
"""

from zeltra._file import ZeltraFile, open, read_range
from zeltra._zeltra import (
    FLUSH_FINISH,
    FLUSH_SYNC,
    ErrorCode,
    FrameInfo,
    ZeltraCompressor,
    ZeltraContext,
    ZeltraDecompressor,
    ZeltraError,
    ZeltraIndex,
    __version__,
    block_uncompressed_size,
    compress,
    compress_block,
    content_size,
    decompress,
    decompress_block,
    frame_info,
    inplace_margin,
    library_version,
    skippable_frame,
    train_dictionary,
)

__all__ = [
    "FLUSH_FINISH",
    "FLUSH_SYNC",
    "ErrorCode",
    "FrameInfo",
    "ZeltraCompressor",
    "ZeltraContext",
    "ZeltraDecompressor",
    "ZeltraError",
    "ZeltraFile",
    "ZeltraIndex",
    "block_uncompressed_size",
    "compress",
    "compress_block",
    "content_size",
    "decompress",
    "decompress_block",
    "frame_info",
    "inplace_margin",
    "library_version",
    "open",
    "read_range",
    "skippable_frame",
    "train_dictionary",
]

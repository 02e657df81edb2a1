import enum
import io
from collections.abc import Sequence
from typing import IO, Final, Literal, overload

from _typeshed import ReadableBuffer, StrOrBytesPath, WriteableBuffer

__version__: str

class ErrorCode(enum.IntEnum):
    NOT_A_FRAME = 1
    TRAILING_DATA = 2
    UNSUPPORTED_VERSION = 3
    UNKNOWN_FLAGS = 4
    INVALID_BLOCK_SIZE = 5
    BLOCK_SIZE_ABOVE_LIMIT = 6
    DAMAGED_BLOCK = 7
    CONTENT_SIZE_MISMATCH = 8
    CHECKSUM_MISMATCH = 9
    UNEXPECTED_END = 10
    INVALID_ARGUMENT = 11
    OUTPUT_TOO_SMALL = 12
    INPUT_AFTER_END = 13
    OUT_OF_MEMORY = 14
    SYSTEM_ERROR = 15
    MEMORY_LIMIT = 16
    DICTIONARY_NEEDED = 17
    DICTIONARY_MISMATCH = 18

class ZeltraError(ValueError):
    code: ErrorCode

FLUSH_SYNC: Final[int]
FLUSH_FINISH: Final[int]

class FrameInfo(tuple[int, int, int, int | None, int]):
    @property
    def version(self) -> int: ...
    @property
    def flags(self) -> int: ...
    @property
    def block_size(self) -> int: ...
    @property
    def content_size(self) -> int | None: ...
    @property
    def header_size(self) -> int: ...

def frame_info(data: ReadableBuffer, /) -> FrameInfo: ...
def content_size(data: ReadableBuffer, /) -> int: ...
def skippable_frame(data: ReadableBuffer, variant: int = 0) -> bytes: ...

def library_version() -> str: ...
def compress(
    data: ReadableBuffer,
    level: int = 6,
    *,
    threads: int = -1,
    block_size: int | None = None,
    seekable: bool = False,
    zdict: ReadableBuffer | None = None,
    compact: bool = False,
) -> bytes: ...
def decompress(
    data: ReadableBuffer,
    *,
    max_block_size: int | None = None,
    memory_limit: int | None = None,
    zdict: ReadableBuffer | None = None,
) -> bytes: ...

class ZeltraCompressor:
    def __init__(
        self,
        level: int = 6,
        *,
        threads: int = -1,
        block_size: int | None = None,
        seekable: bool = False,
        zdict: ReadableBuffer | None = None,
    ) -> None: ...
    def compress(self, data: ReadableBuffer, /) -> bytes: ...
    def flush(self, mode: int = ..., /) -> bytes: ...

class ZeltraContext:
    def __init__(
        self,
        level: int = 6,
        *,
        threads: int = -1,
        block_size: int | None = None,
        max_block_size: int | None = None,
        memory_limit: int | None = None,
        zdict: ReadableBuffer | None = None,
        compact: bool = False,
    ) -> None: ...
    def compress(self, data: ReadableBuffer, /) -> bytes: ...
    def decompress(self, data: ReadableBuffer, /) -> bytes: ...

class ZeltraDecompressor:
    def __init__(
        self,
        *,
        max_block_size: int | None = None,
        memory_limit: int | None = None,
        zdict: ReadableBuffer | None = None,
    ) -> None: ...
    def decompress(self, data: ReadableBuffer, max_length: int = -1) -> bytes: ...
    @property
    def eof(self) -> bool: ...
    @property
    def needs_input(self) -> bool: ...
    @property
    def unused_data(self) -> bytes: ...

_ReadBinaryMode = Literal["r", "rb"]
_WriteBinaryMode = Literal["w", "wb", "x", "xb", "a", "ab"]
_TextMode = Literal["rt", "wt", "xt", "at"]
_File = StrOrBytesPath | IO[bytes]

class ZeltraFile(io.BufferedIOBase):
    def __init__(
        self,
        file: _File,
        mode: _ReadBinaryMode | _WriteBinaryMode = "r",
        *,
        level: int = 6,
        threads: int = -1,
        max_block_size: int | None = None,
        memory_limit: int | None = None,
        seekable: bool = False,
        zdict: ReadableBuffer | None = None,
    ) -> None: ...
    def __enter__(self) -> ZeltraFile: ...
    def peek(self, size: int = -1) -> bytes: ...
    def read(self, size: int | None = -1) -> bytes: ...
    def read1(self, size: int = -1) -> bytes: ...
    def readline(self, size: int | None = -1) -> bytes: ...
    def write(self, data: ReadableBuffer) -> int: ...
    def seek(self, offset: int, whence: int = 0) -> int: ...

@overload
def open(
    file: _File,
    mode: _ReadBinaryMode | _WriteBinaryMode = "rb",
    level: int = 6,
    *,
    threads: int = -1,
    max_block_size: int | None = None,
    memory_limit: int | None = None,
    seekable: bool = False,
    zdict: ReadableBuffer | None = None,
    encoding: None = None,
    errors: None = None,
    newline: None = None,
) -> ZeltraFile: ...
@overload
def open(
    file: _File,
    mode: _TextMode,
    level: int = 6,
    *,
    threads: int = -1,
    max_block_size: int | None = None,
    memory_limit: int | None = None,
    seekable: bool = False,
    zdict: ReadableBuffer | None = None,
    encoding: str | None = None,
    errors: str | None = None,
    newline: str | None = None,
) -> io.TextIOWrapper: ...

class ZeltraIndex:
    def __init__(
        self, file: int | IO[bytes], *, threads: int = -1, zdict: ReadableBuffer | None = None
    ) -> None: ...
    def read(self, offset: int, size: int, /) -> bytes: ...
    def readinto(self, offset: int, buffer: WriteableBuffer, /) -> int: ...
    @property
    def content_size(self) -> int: ...
    @property
    def blocks(self) -> int: ...
    @property
    def table_size(self) -> int: ...
    @property
    def blocks_decoded(self) -> int: ...

def read_range(
    file: _File, start: int, end: int, *, threads: int = -1, zdict: ReadableBuffer | None = None
) -> bytes: ...

def compress_block(data: ReadableBuffer, level: int = 9) -> bytes | None: ...
def decompress_block(block: ReadableBuffer) -> bytes: ...
def block_uncompressed_size(block: ReadableBuffer) -> int: ...
def inplace_margin(block: ReadableBuffer) -> int: ...
def train_dictionary(dict_size: int, samples: Sequence[ReadableBuffer]) -> bytes: ...

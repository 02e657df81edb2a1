import io
from typing import IO, Literal, overload

from _typeshed import ReadableBuffer, StrOrBytesPath

__version__: str

class ZeltraError(ValueError): ...

def library_version() -> str: ...
def compress(
    data: ReadableBuffer, level: int = 6, *, threads: int = 0, block_size: int | None = None
) -> bytes: ...
def decompress(
    data: ReadableBuffer, *, max_block_size: int | None = None, memory_limit: int | None = None
) -> bytes: ...

class ZeltraCompressor:
    def __init__(self, level: int = 6, *, threads: int = 0, block_size: int | None = None) -> None: ...
    def compress(self, data: ReadableBuffer, /) -> bytes: ...
    def flush(self) -> bytes: ...

class ZeltraDecompressor:
    def __init__(self, *, max_block_size: int | None = None, memory_limit: int | None = None) -> None: ...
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
        threads: int = 0,
        max_block_size: int | None = None,
        memory_limit: int | None = None,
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
    threads: int = 0,
    max_block_size: int | None = None,
    memory_limit: int | None = None,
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
    threads: int = 0,
    max_block_size: int | None = None,
    memory_limit: int | None = None,
    encoding: str | None = None,
    errors: str | None = None,
    newline: str | None = None,
) -> io.TextIOWrapper: ...

def compress_block(data: ReadableBuffer, level: int = 9) -> bytes | None: ...
def decompress_block(block: ReadableBuffer) -> bytes: ...
def block_uncompressed_size(block: ReadableBuffer) -> int: ...
def inplace_margin(block: ReadableBuffer) -> int: ...

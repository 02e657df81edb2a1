"""ZeltraFile and open(): .zlt files as file objects, on the model of lzma.py."""

import builtins
import io
import os
import stat

try:
    from _compression import BaseStream, DecompressReader
except ImportError:  # Python 3.14 moved the helpers of gzip, bz2 and lzma
    from compression._common._streams import BaseStream, DecompressReader

from zeltra._zeltra import FLUSH_SYNC, ZeltraCompressor, ZeltraDecompressor, ZeltraError, ZeltraIndex

_MODE_CLOSED = 0
_MODE_READ = 1
_MODE_WRITE = 2

_DEFAULT_LEVEL = 6
_ALL_CPUS = -1


def _random_access_source(fp):
    """What a ZeltraIndex reads fp through: the descriptor of a regular
    file, another seekable file object itself, or None (pipes, sockets)."""
    try:
        if not fp.seekable():
            return None
    except (AttributeError, OSError, ValueError):
        return None
    if isinstance(fp, (io.FileIO, io.BufferedReader, io.BufferedRandom)):
        try:
            fd = fp.fileno()
            if stat.S_ISREG(os.fstat(fd).st_mode):
                return fd
        except OSError:
            pass
    return fp if hasattr(fp, "readinto") else None


class _RangeReader(io.RawIOBase):
    """The content of a ZeltraIndex as a raw stream for io.BufferedReader;
    seeks are clamped to the content, as DecompressReader's are."""

    def __init__(self, index, position):
        super().__init__()
        self._index = index
        self._pos = position

    def readable(self):
        return True

    def seekable(self):
        return True

    def readinto(self, b):
        with memoryview(b) as view, view.cast("B") as target:
            n = self._index.readinto(self._pos, target)
        self._pos += n
        return n

    def seek(self, offset, whence=io.SEEK_SET):
        if whence == io.SEEK_SET:
            position = offset
        elif whence == io.SEEK_CUR:
            position = self._pos + offset
        elif whence == io.SEEK_END:
            position = self._index.content_size + offset
        else:
            raise ValueError(f"invalid whence ({whence!r}, should be 0, 1 or 2)")
        self._pos = max(0, min(position, self._index.content_size))
        return self._pos

    def tell(self):
        return self._pos


def read_range(file, start, end, *, threads=_ALL_CPUS, zdict=None):
    """The content bytes [start, end) of a whole .zlt stream, fewer when its
    content ends first, decoding only the blocks that cover them (on
    threads threads when there are several: -1, one per usable CPU; 0, the
    caller's alone). file is a path or a seekable file object, read from
    its start. The blocks are found from the stream's seek table, or by a
    walk over their headers when it has none; for many ranges of one file,
    a ZeltraIndex finds them once. Frames made with a dictionary need zdict
    to be its bytes. Raises ValueError for a range that ends before it
    starts, ZeltraError for a stream the index refuses, a damaged block or
    a dictionary that is missing or another."""
    if start < 0 or end < start:
        raise ValueError(f"invalid range: {start} to {end}")
    if isinstance(file, (str, bytes, os.PathLike)):
        with builtins.open(file, "rb") as fp:
            return ZeltraIndex(fp.fileno(), threads=threads, zdict=zdict).read(start, end - start)
    source = _random_access_source(file)
    if source is None:
        raise io.UnsupportedOperation("read_range needs a seekable file")
    return ZeltraIndex(source, threads=threads, zdict=zdict).read(start, end - start)


class ZeltraFile(BaseStream):
    """A file object that reads or writes a .zlt stream.

    file is a path (str, bytes or os.PathLike), opened and closed here, or a
    file object, which stays open. mode is "r" to read (the default), "w" to
    write anew, "x" to create a file that must not exist, or "a" to append a
    frame after those in the file; each with "b" or not. Reading decodes
    every frame of the stream in turn; writing makes one frame, finished by
    close(), and one more after each flush() given new data, compressed at
    level (1 to 12) on threads threads (-1: one per usable CPU; 0: the
    caller's alone, as 1), ended by a seek table of all of them when
    seekable is true (for read_range(), and seeks of ZeltraFile that read
    only the blocks they need; readers of earlier releases refuse such a
    file). Reading refuses frames whose block size is above
    max_block_size (None: 256 MiB) and blocks that need more than
    memory_limit bytes (None: 1 GiB, enough for any frame the zeltra tool
    writes; 0: no limit), as ZeltraDecompressor does. zdict (None, or bytes)
    is the dictionary that writing compresses with and that reading, from
    the start or after a seek, decodes the frames made with one with.

    Memory stays bounded whatever the stream's length: a few blocks. In read
    mode the file is seekable when the underlying file is. Reading from the
    start decodes forward and checks each frame's checksum. The first seek
    on a file whose stream starts at the file's start and can be read at
    random (a regular file, or a seekable file object) finds its blocks,
    from its seek table or by one walk over their headers (a ZeltraIndex),
    and from then on seeks cost nothing and reads decode only the blocks
    they cover, each checked by its own checksum. On pipes, and on streams
    that the index refuses, forward seeks decode and backward seeks start
    again from the stream's beginning, as in gzip. A stream cut short raises
    EOFError, damaged or foreign data and trailing bytes raise ZeltraError.
    """

    def __init__(
        self,
        file,
        mode="r",
        *,
        level=_DEFAULT_LEVEL,
        threads=_ALL_CPUS,
        max_block_size=None,
        memory_limit=None,
        seekable=False,
        zdict=None,
    ):
        self._fp = None
        self._close_fp = False
        self._mode = _MODE_CLOSED
        if mode in ("r", "rb"):
            mode_code = _MODE_READ
        elif mode in ("w", "wb", "x", "xb", "a", "ab"):
            mode_code = _MODE_WRITE
            self._compressor = ZeltraCompressor(level, threads=threads, seekable=seekable, zdict=zdict)
            self._pos = 0
        else:
            raise ValueError(f"invalid mode: {mode!r}")

        if isinstance(file, (str, bytes, os.PathLike)):
            self._fp = builtins.open(file, mode if "b" in mode else mode + "b")
            self._close_fp = True
        elif hasattr(file, "read") or hasattr(file, "write"):
            self._fp = file
        else:
            raise TypeError("file must be a str, bytes or os.PathLike path, or a file object")
        self._mode = mode_code

        if self._mode == _MODE_READ:
            self._threads = threads
            self._zdict = zdict
            self._index_source = None
            try:
                if self._fp.tell() == 0:
                    self._index_source = _random_access_source(self._fp)
            except (AttributeError, OSError, ValueError):
                pass
            # Each frame gets a decompressor of its own; bytes after a frame
            # that do not begin another raise ZeltraError.
            raw = DecompressReader(
                self._fp,
                ZeltraDecompressor,
                trailing_error=(),
                max_block_size=max_block_size,
                memory_limit=memory_limit,
                zdict=zdict,
            )
            self._buffer = io.BufferedReader(raw)

    def close(self):
        """Finish the frame (when writing) and close the file.

        A file object given to the constructor is not closed."""
        if self.closed:
            return
        try:
            if self._mode == _MODE_READ:
                self._buffer.close()
                self._buffer = None
            elif self._mode == _MODE_WRITE:
                self._fp.write(self._compressor.flush())
                self._compressor = None
        finally:
            try:
                if self._close_fp:
                    self._fp.close()
            finally:
                self._fp = None
                self._close_fp = False
                self._mode = _MODE_CLOSED

    @property
    def closed(self):
        """True once the file is closed."""
        return self._mode == _MODE_CLOSED

    def fileno(self):
        """The file descriptor of the underlying file."""
        self._check_not_closed()
        return self._fp.fileno()

    def seekable(self):
        self._check_not_closed()
        return self.readable() and self._buffer.seekable()

    def readable(self):
        self._check_not_closed()
        return self._mode == _MODE_READ

    def writable(self):
        self._check_not_closed()
        return self._mode == _MODE_WRITE

    def peek(self, size=-1):
        """Return buffered data without advancing the position: at least one
        byte unless at the end, maybe more or fewer than size."""
        self._check_can_read()
        return self._buffer.peek(size)

    def read(self, size=-1):
        """Read up to size uncompressed bytes, all of them to the end when
        size is negative; b"" at the end of the stream."""
        self._check_can_read()
        return self._buffer.read(size)

    def read1(self, size=-1):
        """Read up to size uncompressed bytes with at most one read of the
        underlying file; b"" only at the end of the stream."""
        self._check_can_read()
        if size < 0:
            size = io.DEFAULT_BUFFER_SIZE
        return self._buffer.read1(size)

    def readline(self, size=-1):
        """Read a line of uncompressed bytes, ending with b"\\n" unless the
        stream ends first, of at most size bytes when size is not negative."""
        self._check_can_read()
        return self._buffer.readline(size)

    def write(self, data):
        """Compress data (any object with the buffer protocol) into the
        frame and return its length. The compressed bytes reach the file as
        blocks fill and at close()."""
        self._check_can_write()
        length = len(data) if isinstance(data, (bytes, bytearray)) else memoryview(data).nbytes
        self._fp.write(self._compressor.compress(data))
        self._pos += length
        return length

    def flush(self):
        """Make everything written so far readable from the file, as gzip's
        flush() does: the frame so far ends (22 bytes beside its last block,
        none when nothing was written since the last flush), and the
        underlying file is flushed. The next write starts a new frame."""
        self._check_not_closed()
        if self._mode == _MODE_WRITE:
            self._fp.write(self._compressor.flush(FLUSH_SYNC))
            self._fp.flush()

    def seek(self, offset, whence=io.SEEK_SET):
        """Move to an uncompressed position and return it; reading mode
        only. On a file that can be read at random, at once, and the reads
        after decode only the blocks they cover; on a pipe, forward by
        decoding, backward by decoding again from the stream's beginning."""
        self._check_can_seek()
        if self._index_source is not None:
            self._read_at_random()
        return self._buffer.seek(offset, whence)

    def _read_at_random(self):
        """Reads from here on through a ZeltraIndex of the file, at the
        position reached; a stream the index refuses stays with decoding
        forward, which says what is wrong with it when it gets there."""
        source, self._index_source = self._index_source, None
        # The index reads a file object through its seek(): decoding forward
        # goes on from where it was.
        raw_position = self._fp.tell()
        try:
            index = ZeltraIndex(source, threads=self._threads, zdict=self._zdict)
        except ZeltraError:
            self._fp.seek(raw_position)
            return
        position = self._buffer.tell()
        self._buffer.close()
        self._buffer = io.BufferedReader(_RangeReader(index, position))

    def tell(self):
        """The current uncompressed position."""
        self._check_not_closed()
        if self._mode == _MODE_READ:
            return self._buffer.tell()
        return self._pos


def open(
    file,
    mode="rb",
    level=_DEFAULT_LEVEL,
    *,
    threads=_ALL_CPUS,
    max_block_size=None,
    memory_limit=None,
    seekable=False,
    zdict=None,
    encoding=None,
    errors=None,
    newline=None,
):
    """Open a .zlt file in binary or text mode.

    file is a path (str, bytes, os.PathLike) or a file object. mode is one of
    "r", "rb", "w", "wb", "x", "xb", "a", "ab" for a ZeltraFile, or "rt",
    "wt", "xt", "at" for an io.TextIOWrapper over one, with encoding, errors
    and newline as io.TextIOWrapper takes them (binary modes take none of
    them). level (1 to 12), threads (-1: one per usable CPU; 0: none besides
    the caller) and seekable apply to writing, max_block_size and
    memory_limit to reading, zdict to both (see ZeltraFile).
    """
    if "t" in mode:
        if "b" in mode:
            raise ValueError(f"invalid mode: {mode!r}")
    else:
        for name, value in (("encoding", encoding), ("errors", errors), ("newline", newline)):
            if value is not None:
                raise ValueError(f"argument '{name}' not supported in binary mode")

    binary_file = ZeltraFile(
        file,
        mode.replace("t", ""),
        level=level,
        threads=threads,
        max_block_size=max_block_size,
        memory_limit=memory_limit,
        seekable=seekable,
        zdict=zdict,
    )
    if "t" in mode:
        return io.TextIOWrapper(binary_file, io.text_encoding(encoding), errors, newline)
    return binary_file

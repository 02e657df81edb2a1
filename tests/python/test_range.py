"""Ranges of a .zlt file's content: read_range(), ZeltraIndex, and the seeks
of ZeltraFile, which decode only the blocks they need on files that can be
read at random and decode forward on pipes."""

import io

import pytest
import zeltra
from conftest import random_bytes, sample_text

BLOCK = 1 << 16
# Compressible text, then noise that is stored raw: five blocks, the last short.
DATA = sample_text(3 * BLOCK + 1000) + random_bytes(BLOCK + 5000)


def stream(seekable, cuts=()):
    """DATA in one frame, or in one per piece between cuts."""
    compressor = zeltra.ZeltraCompressor(3, block_size=BLOCK, seekable=seekable)
    out, start = b"", 0
    for cut in cuts:
        out += compressor.compress(DATA[start:cut]) + compressor.flush(zeltra.FLUSH_SYNC)
        start = cut
    return out + compressor.compress(DATA[start:]) + compressor.flush()


STREAMS = {
    "table": stream(True),
    "no table": stream(False),
    "frames and table": stream(True, (1000, BLOCK + 7)),
    "frames": stream(False, (1000, BLOCK + 7)),
}
N = len(DATA)
RANGES = [(0, 1), (N - 1, N), (0, N), (BLOCK - 3, BLOCK + 3), (100, 3 * BLOCK), (7, 7), (N - 10, N + 90), (N + 5, N + 9)]


class Unseekable(io.RawIOBase):
    """A pipe's view of bytes: readable, never seekable."""

    def __init__(self, data):
        self._data = io.BytesIO(data)

    def readable(self):
        return True

    def readinto(self, b):
        return self._data.readinto(b)


@pytest.mark.parametrize("name", STREAMS)
def test_read_range_from_paths_and_file_objects(tmp_path, name):
    path = tmp_path / "data.zlt"
    path.write_bytes(STREAMS[name])
    with open(path, "rb") as f:
        sources = [path, str(path), f, io.BytesIO(STREAMS[name])]
        for source in sources:
            for start, end in RANGES:
                assert zeltra.read_range(source, start, end, threads=2) == DATA[start:end], (source, start, end)


@pytest.mark.parametrize("threads", [0, 1, 3, -1])
def test_index_reads_only_the_blocks_a_range_covers(tmp_path, threads):
    path = tmp_path / "data.zlt"
    path.write_bytes(STREAMS["frames and table"])
    with open(path, "rb") as f:
        index = zeltra.ZeltraIndex(f.fileno(), threads=threads)
        assert (index.content_size, index.blocks) == (N, 6)
        assert index.table_size == 8 + 12 + 8 * 10  # 6 blocks, 4 runs of headers and trailers between them
        assert index.read(2 * BLOCK + 50, 100) == DATA[2 * BLOCK + 50 : 2 * BLOCK + 150]
        assert index.blocks_decoded == 1
        buffer = bytearray(3 * BLOCK)
        assert index.readinto(BLOCK // 2, buffer) == len(buffer)
        assert buffer == DATA[BLOCK // 2 : BLOCK // 2 + len(buffer)]
        assert index.read(N, 10) == b""
    assert zeltra.ZeltraIndex(io.BytesIO(STREAMS["frames"])).table_size == 0


def test_a_seek_reads_only_the_blocks_it_needs(tmp_path):
    # The first block damaged: reading from the start fails, a seek past it
    # does not read it.
    damaged = bytearray(STREAMS["table"])
    damaged[10 + 4 + 200] ^= 0x55
    path = tmp_path / "damaged.zlt"
    path.write_bytes(damaged)
    with zeltra.open(path) as f:
        assert f.seek(BLOCK + 10) == BLOCK + 10
        assert f.read(100) == DATA[BLOCK + 10 : BLOCK + 110]
        assert f.seek(-5, io.SEEK_END) == N - 5
        assert f.read() == DATA[-5:]
        f.seek(0)
        with pytest.raises(zeltra.ZeltraError) as raised:
            f.read(10)
        assert raised.value.code == zeltra.ErrorCode.DAMAGED_BLOCK
    with zeltra.open(path) as f, pytest.raises(zeltra.ZeltraError):
        f.read()


@pytest.mark.parametrize("name", ["table", "frames"])
def test_file_reads_after_seeks(tmp_path, name):
    path = tmp_path / "data.zlt"
    path.write_bytes(STREAMS[name])
    for source in (path, io.BytesIO(STREAMS[name])):
        with zeltra.ZeltraFile(source) as f:
            assert f.read(1000) == DATA[:1000]
            assert f.seek(3 * BLOCK) == 3 * BLOCK
            assert f.read(BLOCK + 10) == DATA[3 * BLOCK : 4 * BLOCK + 10]
            assert f.seek(-BLOCK, io.SEEK_CUR) == 3 * BLOCK + 10
            assert f.readline() == DATA[3 * BLOCK + 10 : DATA.index(b"\n", 3 * BLOCK + 10) + 1]
            assert f.seek(N + 100) == N and f.read() == b""
            assert f.seek(-N - 1, io.SEEK_END) == 0
            assert f.read() == DATA


def test_pipes_and_streams_that_do_not_start_the_file_decode_forward():
    with zeltra.ZeltraFile(Unseekable(STREAMS["table"])) as f:
        assert not f.seekable()
        assert f.read(10) == DATA[:10]
    # A stream after other bytes: the index would read the whole file.
    outer = io.BytesIO(b"header" + STREAMS["table"])
    outer.seek(6)
    with zeltra.ZeltraFile(outer) as f:
        assert f.seek(2 * BLOCK) == 2 * BLOCK
        assert f.read(10) == DATA[2 * BLOCK : 2 * BLOCK + 10]
    # Trailing bytes: the index refuses the stream, decoding forward says why.
    with zeltra.ZeltraFile(io.BytesIO(STREAMS["no table"] + b"junk" * 4)) as f:
        assert f.seek(BLOCK) == BLOCK
        with pytest.raises(zeltra.ZeltraError) as raised:
            f.read()
        assert raised.value.code == zeltra.ErrorCode.NOT_A_FRAME


def test_errors():
    with pytest.raises(ValueError):
        zeltra.read_range(io.BytesIO(STREAMS["table"]), 10, 9)
    with pytest.raises(io.UnsupportedOperation):
        zeltra.read_range(Unseekable(STREAMS["table"]), 0, 1)
    with pytest.raises(TypeError):
        zeltra.ZeltraIndex(b"bytes")
    with pytest.raises(zeltra.ZeltraError) as raised:
        zeltra.ZeltraIndex(io.BytesIO(STREAMS["no table"][:-5]))
    assert raised.value.code == zeltra.ErrorCode.UNEXPECTED_END

    class Failing(io.BytesIO):
        fail = False

        def readinto(self, b):
            if self.fail:
                raise OSError("disk on fire")
            return super().readinto(b)

    source = Failing(STREAMS["table"])
    index = zeltra.ZeltraIndex(source)
    source.fail = True
    with pytest.raises(OSError, match="disk on fire"):
        index.read(0, 10)
    source.fail = False
    assert index.read(0, 10) == DATA[:10]


ZDICT = sample_text(20000)


def test_dictionaries_and_compact_frames(tmp_path):
    # A compact frame, then a frame with a seek table of its own, both made
    # with a dictionary (read by the walk); then the same through ZeltraFile,
    # which writes with it too.
    small = ZDICT[5000:8000]
    data = small + DATA
    compressor = zeltra.ZeltraCompressor(3, block_size=BLOCK, seekable=True, zdict=ZDICT)
    stream = zeltra.compress(small, compact=True, zdict=ZDICT) + compressor.compress(DATA) + compressor.flush()
    path = tmp_path / "dict.zlt"
    path.write_bytes(stream)
    for start, end in [(len(small) - 5, len(small) + 5), (len(small) + BLOCK - 3, len(small) + BLOCK + 3), (0, None)]:
        assert zeltra.read_range(path, start, end or len(data), zdict=ZDICT) == data[start:end]
    for zdict, code in [(None, zeltra.ErrorCode.DICTIONARY_NEEDED), (ZDICT[:-1], zeltra.ErrorCode.DICTIONARY_MISMATCH)]:
        index = zeltra.ZeltraIndex(io.BytesIO(stream), zdict=zdict)
        with pytest.raises(zeltra.ZeltraError) as raised:
            index.read(0, 10)
        assert raised.value.code == code

    with zeltra.open(path, "wb", zdict=ZDICT, seekable=True) as f:
        f.write(data)
    assert zeltra.decompress(path.read_bytes(), zdict=ZDICT) == data
    for source in (path, io.BytesIO(stream)):
        with zeltra.open(source, zdict=ZDICT) as f:
            assert f.read(100) == data[:100]
            assert f.seek(len(small) + 2 * BLOCK) == len(small) + 2 * BLOCK
            assert f.read(10) == data[len(small) + 2 * BLOCK : len(small) + 2 * BLOCK + 10]
            assert f.seek(1) == 1 and f.read(5) == data[1:6]
    with zeltra.open(path) as f, pytest.raises(zeltra.ZeltraError) as raised:
        f.seek(BLOCK)
        f.read(10)
    assert raised.value.code == zeltra.ErrorCode.DICTIONARY_NEEDED

"""open() and ZeltraFile."""

import io
import os

import pytest
import zeltra
from conftest import sample_text

SMALL_BLOCKS = 1 << 16
DATA = sample_text(3 * SMALL_BLOCKS + 99)


@pytest.mark.parametrize("level", [1, 6, 9, 12])
def test_binary_write_then_read(tmp_path, tool, level):
    data = DATA[: SMALL_BLOCKS + 5] if level == 12 else DATA
    path = tmp_path / "data.zlt"
    with zeltra.open(path, "wb", level, threads=2) as f:
        assert f.writable() and not f.readable()
        for at in range(0, len(data), 10_000):
            assert f.write(memoryview(data)[at : at + 10_000]) == len(data[at : at + 10_000])
        assert f.tell() == len(data)
    assert f.closed
    # What the tool writes from a pipe, where it does not know the size.
    assert path.read_bytes() == tool([f"-{level}", "-c"], data)
    assert tool(["-dc", str(path)]) == data
    with zeltra.open(str(path)) as f:
        assert f.read() == data and f.read() == b""


def test_path_types_and_modes(tmp_path):
    path = tmp_path / "data.zlt"
    with zeltra.open(os.fsencode(path), "w") as f:
        f.write(DATA[:100])
    with pytest.raises(FileExistsError):
        zeltra.open(path, "x")
    with zeltra.open(tmp_path / "new.zlt", "xb") as f:
        f.write(b"new")
    with zeltra.open(path, "a") as f:
        f.write(DATA[100:200])
    with zeltra.ZeltraFile(path, "ab") as f:
        f.write(b"")
    # Three frames now, read as one stream.
    with zeltra.ZeltraFile(path) as f:
        assert f.read() == DATA[:200]
    assert zeltra.decompress((tmp_path / "new.zlt").read_bytes()) == b"new"


def test_text_mode(tmp_path):
    path = tmp_path / "text.zlt"
    lines = [f"line {i} \u00e9\u4e2d\n" for i in range(5000)]
    with zeltra.open(path, "wt", encoding="utf-8") as f:
        f.writelines(lines)
    with zeltra.open(path, "rt", encoding="utf-8") as f:
        assert list(f) == lines
    with zeltra.open(path, "rt", encoding="utf-8", newline="") as f:
        assert f.readline() == lines[0]


def test_reading_methods_and_iteration():
    stream = io.BytesIO(zeltra.compress(DATA, block_size=SMALL_BLOCKS))
    with zeltra.open(stream) as f:
        assert f.peek(1)[:1] == DATA[:1]
        assert f.read(5) == DATA[:5]
        chunk = f.read1(100)
        assert 0 < len(chunk) <= 100 and chunk == DATA[5 : 5 + len(chunk)]
        f.seek(0)
        buffer = bytearray(1000)
        assert f.readinto(buffer) == 1000 and buffer == DATA[:1000]
        f.seek(0)
        assert b"".join(f) == DATA
        f.seek(0)
        assert f.readlines() == DATA.splitlines(keepends=True)
    assert not stream.closed


def test_seek_and_tell():
    with zeltra.open(io.BytesIO(zeltra.compress(DATA, block_size=SMALL_BLOCKS))) as f:
        assert f.seekable()
        for offset, whence, expected in [
            (2 * SMALL_BLOCKS + 3, io.SEEK_SET, 2 * SMALL_BLOCKS + 3),
            (-SMALL_BLOCKS, io.SEEK_CUR, SMALL_BLOCKS + 10),  # after a read of 7
            (10, io.SEEK_SET, 10),
            (-5, io.SEEK_END, len(DATA) - 5),
            (len(DATA) + 100, io.SEEK_SET, len(DATA)),
        ]:
            assert f.seek(offset, whence) == expected
            assert f.tell() == expected
            assert f.read(7) == DATA[expected : expected + 7]


def test_fileno(tmp_path):
    path = tmp_path / "data.zlt"
    with zeltra.open(path, "wb") as f:
        assert f.fileno() >= 0
    with zeltra.open(io.BytesIO(zeltra.compress(b"x"))) as f, pytest.raises(io.UnsupportedOperation):
        f.fileno()


def test_errors(tmp_path):
    frame = zeltra.compress(DATA, block_size=SMALL_BLOCKS)
    damaged = bytearray(frame)
    damaged[len(frame) // 2] ^= 0x08
    for data, error in [
        (frame[:-3], EOFError),
        (bytes(damaged), zeltra.ZeltraError),
        (frame + b"trailing garbage", zeltra.ZeltraError),
        (b"#!/bin/sh\n" * 10, zeltra.ZeltraError),
    ]:
        with zeltra.open(io.BytesIO(data)) as f, pytest.raises(error):
            f.read()
    f = zeltra.open(io.BytesIO(frame))
    f.close()
    f.close()
    for call in (f.read, lambda: f.seek(0), f.tell, f.readline, f.peek):
        with pytest.raises(ValueError, match="closed"):
            call()
    with zeltra.open(io.BytesIO(), "wb") as f:
        for call in (f.read, lambda: f.seek(0)):
            with pytest.raises(io.UnsupportedOperation):
                call()
        with pytest.raises(TypeError):
            f.write("text")
    with zeltra.open(io.BytesIO(frame)) as f, pytest.raises(io.UnsupportedOperation):
        f.write(b"x")
    for mode in ("rw", "wbt", "r+", ""):
        with pytest.raises(ValueError, match="mode"):
            zeltra.open(io.BytesIO(), mode)
    with pytest.raises(ValueError, match="encoding"):
        zeltra.open(io.BytesIO(), "rb", encoding="utf-8")
    with pytest.raises(TypeError):
        zeltra.open(42)
    with pytest.raises(ValueError, match="level"):
        zeltra.open(tmp_path / "x.zlt", "wb", level=0)
    assert not (tmp_path / "x.zlt").exists()

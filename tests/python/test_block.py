"""The block-level functions."""

import array

import pytest
import zeltra
from conftest import random_bytes, sample_text


@pytest.mark.parametrize("level", [1, 6, 9, 12])
@pytest.mark.parametrize("size", [500, 5000, 300_000])
def test_round_trip(level, size):
    data = sample_text(size)
    block = zeltra.compress_block(data, level)
    assert block is not None and len(block) < size
    assert zeltra.block_uncompressed_size(block) == size
    assert zeltra.decompress_block(block) == data


@pytest.mark.parametrize("data", [b"", b"x", random_bytes(4096)], ids=["empty", "one byte", "random"])
def test_data_that_cannot_shrink_gives_none(data):
    assert zeltra.compress_block(data) is None


def test_every_buffer_type_is_read_in_place():
    data = sample_text(10_000)
    block = zeltra.compress_block(data)
    for source in (bytearray(data), memoryview(data), array.array("B", data), memoryview(b"??" + data)[2:]):
        assert zeltra.compress_block(source) == block
    for source in (bytearray(block), memoryview(block), array.array("B", block)):
        assert zeltra.decompress_block(source) == data


def test_numpy_array():
    numpy = pytest.importorskip("numpy")
    data = sample_text(8192)
    words = numpy.frombuffer(data, dtype=numpy.uint32)
    assert zeltra.decompress_block(zeltra.compress_block(words)) == data
    with pytest.raises((BufferError, ValueError), match="contiguous"):
        zeltra.compress_block(words[::2])


def test_inplace_margin_is_small():
    data = sample_text(100_000)
    block = zeltra.compress_block(data, 5)
    assert 0 <= zeltra.inplace_margin(block) < 64


def test_bytes_past_the_block_are_not_read():
    data = sample_text(1000)
    block = zeltra.compress_block(data)
    assert zeltra.decompress_block(block + b"padding") == data


def test_errors():
    block = zeltra.compress_block(sample_text(1000))
    damaged = bytearray(block)
    damaged[len(block) // 2] ^= 0x10
    for bad, message in [
        (b"", "not a zeltra block"),
        (b"KW\x05\x00\x00\x00", "not a zeltra block"),
        (b"PK" + block[2:], "not a zeltra block"),
        (bytes(damaged), "damaged block"),
        (block[:-4], "damaged block"),
    ]:
        with pytest.raises(zeltra.ZeltraError, match=message):
            zeltra.decompress_block(bad)
    with pytest.raises(zeltra.ZeltraError, match="damaged block"):
        zeltra.inplace_margin(block[:-4])
    with pytest.raises(zeltra.ZeltraError, match="not a zeltra block"):
        zeltra.block_uncompressed_size(b"KW\x00")
    for level in (0, 13, -1):
        with pytest.raises(ValueError, match="level must be 1 to 12"):
            zeltra.compress_block(b"abc" * 100, level)
    with pytest.raises(TypeError):
        zeltra.compress_block("text")
    with pytest.raises(TypeError):
        zeltra.decompress_block(None)
    assert issubclass(zeltra.ZeltraError, ValueError)

"""Five GiB through open() and back, in the memory of a few blocks: nothing
in the package stops at 32 bits or keeps what it has passed on."""

import resource
import struct

import pytest
import zeltra

PIECE = 1 << 20
CONTENT_SIZE = (5 << 30) + 123
MEMORY_LIMIT = 128 << 20


def pieces():
    """The content: zeros, which compress fast, after each piece's number,
    so that a lost, doubled or moved piece shows."""
    zeros = bytes(PIECE)
    for n, at in enumerate(range(0, CONTENT_SIZE, PIECE)):
        yield (struct.pack("<Q", n) + zeros[8:])[: CONTENT_SIZE - at]


def peak_memory():
    return resource.getrusage(resource.RUSAGE_SELF).ru_maxrss * 1024


@pytest.mark.long_stream
def test_five_gibibytes_through_open(tmp_path):
    path = tmp_path / "long.zlt"
    before = peak_memory()
    with zeltra.open(path, "wb", 1, threads=4) as f:
        for piece in pieces():
            f.write(piece)
        assert f.tell() == CONTENT_SIZE
    with zeltra.open(path, "rb") as f:
        for n, piece in enumerate(pieces()):
            assert f.read(PIECE) == piece, f"piece {n}"
        assert f.read() == b"" and f.tell() == CONTENT_SIZE
    assert peak_memory() - before < MEMORY_LIMIT

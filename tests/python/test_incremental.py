"""ZeltraCompressor and ZeltraDecompressor: frames in pieces."""

import random
import threading

import pytest
import zeltra
from conftest import sample_text

SMALL_BLOCKS = 1 << 16
DATA = sample_text(3 * SMALL_BLOCKS + 777)


def random_cuts(data, seed, largest=3 * SMALL_BLOCKS):
    rng = random.Random(seed)
    at = 0
    while at < len(data):
        size = rng.choice([1, rng.randint(1, 100), rng.randint(1, largest)])
        yield data[at : at + size]
        at += size


def compress_in_pieces(pieces, **options):
    compressor = zeltra.ZeltraCompressor(**options)
    return b"".join(compressor.compress(piece) for piece in pieces) + compressor.flush()


def decompress_in_pieces(pieces, max_length=-1):
    decompressor = zeltra.ZeltraDecompressor()
    out = []
    for piece in pieces:
        out.append(decompressor.decompress(piece, max_length))
        while not decompressor.needs_input and not decompressor.eof:
            out.append(decompressor.decompress(b"", max_length))
    assert decompressor.eof
    return b"".join(out)


@pytest.mark.parametrize("level", [1, 6, 9, 12])
def test_compressor_writes_what_the_tool_writes_from_a_pipe(tool, level):
    data = DATA[:SMALL_BLOCKS + 99] if level == 12 else DATA
    expected = tool([f"-{level}", "-B", "64K", "-c"], data)
    assert compress_in_pieces([data], level=level, block_size=SMALL_BLOCKS) == expected
    assert compress_in_pieces(random_cuts(data, level), level=level, block_size=SMALL_BLOCKS) == expected


def test_compressor_fed_one_byte_at_a_time():
    data = DATA[:5000]
    frame = compress_in_pieces(data[i : i + 1] for i in range(len(data)))
    assert frame == compress_in_pieces([data]) and zeltra.decompress(frame) == data


def test_compressor_threads_give_the_same_bytes():
    one = compress_in_pieces(random_cuts(DATA, 1), block_size=SMALL_BLOCKS, threads=1)
    assert compress_in_pieces(random_cuts(DATA, 2), block_size=SMALL_BLOCKS, threads=8) == one


def test_empty_frame():
    frame = compress_in_pieces([])
    assert zeltra.decompress(frame) == b""
    assert decompress_in_pieces([frame]) == b""


@pytest.mark.parametrize("seed", range(4))
def test_decompressor_in_random_cuts(seed):
    frame = zeltra.compress(DATA, block_size=SMALL_BLOCKS)
    assert decompress_in_pieces(random_cuts(frame, seed, largest=SMALL_BLOCKS)) == DATA


def test_decompressor_fed_one_byte_at_a_time():
    frame = zeltra.compress(DATA[:3000])
    assert decompress_in_pieces(frame[i : i + 1] for i in range(len(frame))) == DATA[:3000]


@pytest.mark.parametrize("max_length", [1, 1000, SMALL_BLOCKS + 1])
def test_max_length_bounds_each_call(max_length):
    frame = zeltra.compress(DATA, block_size=SMALL_BLOCKS)
    decompressor = zeltra.ZeltraDecompressor()
    assert decompressor.decompress(frame, 0) == b"" and not decompressor.needs_input
    out = []
    while not decompressor.eof:
        assert not decompressor.needs_input
        out.append(decompressor.decompress(b"", max_length))
        assert len(out[-1]) <= max_length
    assert b"".join(out) == DATA
    assert decompressor.unused_data == b""


def test_unused_data_after_the_frame():
    first = zeltra.compress(DATA[:1000])
    stream = first + zeltra.compress(DATA[1000:3000])
    for cut in (1, 7, len(first) - 1, len(first), len(first) + 5, len(stream)):
        decompressor = zeltra.ZeltraDecompressor()
        content = decompressor.decompress(stream[:cut])
        given = stream[:cut]
        if not decompressor.eof:
            content += decompressor.decompress(stream[cut:])
            given = stream
        assert content == DATA[:1000] and decompressor.eof
        assert decompressor.unused_data == given[len(first) :]
        with pytest.raises(EOFError):
            decompressor.decompress(b"more")


def test_needs_input_until_the_frame_is_whole():
    frame = zeltra.compress(DATA)
    decompressor = zeltra.ZeltraDecompressor()
    assert decompressor.needs_input and not decompressor.eof
    assert decompressor.decompress(frame[:-1]) == DATA
    assert decompressor.needs_input and not decompressor.eof
    assert decompressor.decompress(frame[-1:]) == b""
    assert decompressor.eof and not decompressor.needs_input


def test_decompressor_errors():
    frame = zeltra.compress(DATA, block_size=SMALL_BLOCKS)
    damaged = bytearray(frame)
    damaged[100] ^= 0x40
    decompressor = zeltra.ZeltraDecompressor()
    with pytest.raises(zeltra.ZeltraError, match="damaged block 1"):
        decompressor.decompress(damaged)
    with pytest.raises(zeltra.ZeltraError, match="damaged block 1"):
        decompressor.decompress(b"")  # and from then on
    with pytest.raises(zeltra.ZeltraError, match="not a zeltra file"):
        zeltra.ZeltraDecompressor().decompress(b"GIF89a" + bytes(100))
    with pytest.raises(zeltra.ZeltraError, match="block size above"):
        zeltra.ZeltraDecompressor(max_block_size=SMALL_BLOCKS).decompress(zeltra.compress(DATA))
    with pytest.raises(ValueError, match="max_block_size"):
        zeltra.ZeltraDecompressor(max_block_size=100)
    with pytest.raises(TypeError):
        zeltra.ZeltraDecompressor().decompress("text")


def test_compressor_errors():
    compressor = zeltra.ZeltraCompressor()
    compressor.flush()
    for call in (lambda: compressor.compress(b"more"), compressor.flush):
        with pytest.raises(ValueError, match="finished"):
            call()
    with pytest.raises(ValueError, match="level"):
        zeltra.ZeltraCompressor(13)
    with pytest.raises(TypeError):
        zeltra.ZeltraCompressor().compress(["list"])


def test_one_object_shared_by_threads():
    piece = DATA[:10_000]
    compressor = zeltra.ZeltraCompressor(block_size=SMALL_BLOCKS)
    decompressor = zeltra.ZeltraDecompressor()
    frame = []
    lock = threading.Lock()

    def write():
        for _ in range(20):
            out = compressor.compress(piece)
            with lock:
                frame.append(out)

    workers = [threading.Thread(target=write) for _ in range(8)]
    for worker in workers:
        worker.start()
    for worker in workers:
        worker.join()
    stream = b"".join(frame) + compressor.flush()
    # Each call is whole: the content is the pieces in some order, all alike.
    assert decompressor.decompress(stream) == piece * 160 and decompressor.eof

"""compress() and decompress(): whole .zlt frames in one call."""

import array
import threading
import time

import pytest
import zeltra
from conftest import random_bytes, sample_text

SMALL_BLOCKS = 1 << 16


@pytest.mark.parametrize("level", [1, 6, 9, 12])
@pytest.mark.parametrize(
    "data",
    [b"", b"x", sample_text(50_000), sample_text(5 * SMALL_BLOCKS + 123) + random_bytes(SMALL_BLOCKS)],
    ids=["empty", "one byte", "one block", "several blocks, one stored"],
)
def test_round_trip(level, data):
    frame = zeltra.compress(data, level, block_size=SMALL_BLOCKS)
    assert zeltra.decompress(frame) == data


def test_frames_back_to_back_decompress_as_one():
    parts = [sample_text(70_000, seed) for seed in range(3)] + [b""]
    stream = b"".join(zeltra.compress(part, 3, block_size=SMALL_BLOCKS) for part in parts)
    assert zeltra.decompress(stream) == b"".join(parts)


@pytest.mark.parametrize("level", [1, 6, 12])
def test_same_bytes_as_the_tool(tool, tmp_path, level):
    data = sample_text(3 * SMALL_BLOCKS + 5)
    path = tmp_path / "data"
    path.write_bytes(data)
    args = [f"-{level}", "-B", "64K", "-c"]
    frame = zeltra.compress(data, level, block_size=SMALL_BLOCKS)
    assert frame == tool([*args, str(path)])
    assert tool(["-dc"], frame) == data
    # From a pipe the tool cannot know the size: a frame without it.
    assert zeltra.decompress(tool(args, data)) == data


def test_corpus_round_trip(corpus, tool):
    frame = zeltra.compress(corpus)
    assert zeltra.decompress(frame) == corpus
    assert tool(["-dc"], frame) == corpus


def test_every_buffer_type():
    data = sample_text(20_000)
    frame = zeltra.compress(data)
    for source in (bytearray(data), memoryview(data), array.array("B", data)):
        assert zeltra.compress(source) == frame
    for source in (bytearray(frame), memoryview(frame), array.array("B", frame)):
        assert zeltra.decompress(source) == data


def test_threads_give_the_same_bytes():
    # More blocks than the workers hold at once.
    data = sample_text(SMALL_BLOCKS, seed=3) * 128
    expected = zeltra.compress(data, 1, block_size=SMALL_BLOCKS, threads=1)
    assert zeltra.compress(data, 1, block_size=SMALL_BLOCKS, threads=8) == expected
    results = [None] * 8

    def work(index):
        results[index] = zeltra.compress(data, 1, block_size=SMALL_BLOCKS)
        assert zeltra.decompress(results[index]) == data

    workers = [threading.Thread(target=work, args=(i,)) for i in range(8)]
    for worker in workers:
        worker.start()
    for worker in workers:
        worker.join()
    assert results == [expected] * 8


def test_damaged_cut_and_foreign_data():
    data = sample_text(3 * SMALL_BLOCKS)
    frame = zeltra.compress(data, block_size=SMALL_BLOCKS)
    damaged = bytearray(frame)
    damaged[len(frame) // 2] ^= 0x01
    bad_checksum = bytearray(frame)
    bad_checksum[-1] ^= 0x01
    for bad, reason in [
        (b"", "not a zeltra file"),
        (b"PK\x03\x04" + frame[4:], "not a zeltra file"),
        (bytes(damaged), "damaged block"),
        (bytes(bad_checksum), "checksum mismatch"),
        (frame[:-1], "unexpected end of input"),
        (frame[:10], "unexpected end of input"),
        (frame + b"garbage", "trailing data"),
    ]:
        with pytest.raises(zeltra.ZeltraError, match=reason):
            zeltra.decompress(bad)


def test_bad_arguments():
    for level in (0, 13):
        with pytest.raises(ValueError, match="level must be 1 to 12"):
            zeltra.compress(b"abc", level)
    for size in (1000, 1 << 29, -1):
        with pytest.raises(ValueError, match="block_size must be"):
            zeltra.compress(b"abc", block_size=size)
    with pytest.raises(ValueError, match="threads must be"):
        zeltra.compress(b"abc", threads=-2)
    with pytest.raises(TypeError):
        zeltra.compress("text")
    with pytest.raises(TypeError):
        zeltra.compress(b"abc", block_size="1M")
    with pytest.raises(TypeError):
        zeltra.decompress(None)


@pytest.mark.parametrize(
    "call",
    [lambda data: zeltra.compress(data, 12, threads=1), lambda data: zeltra.compress_block(data, 12)],
    ids=["compress", "compress_block"],
)
def test_other_threads_run_while_the_library_works(call):
    data = sample_text(1 << 20)
    done = threading.Event()
    worker = threading.Thread(target=lambda: (call(data), done.set()))
    worker.start()
    time.sleep(0.2)
    # The worker is still in a call of several seconds, which would have
    # kept this thread from waking up had it held the GIL.
    assert not done.is_set()
    worker.join()

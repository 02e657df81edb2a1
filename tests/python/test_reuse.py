"""For programs that run for days: flushes, contexts used again, error codes,
threads as the zstandard package counts them, and queries without decoding."""

import os
import time

import pytest
import zeltra
from conftest import random_bytes, sample_text

SMALL_BLOCKS = 1 << 16
LINES = [b"GET /index.html 200 %d\n" % i for i in range(50)]


def test_file_flush_makes_everything_so_far_readable(tmp_path, tool):
    path = tmp_path / "live.zlt"
    with zeltra.open(path, "wb") as f:
        written = b""
        for line in LINES[:5]:
            f.write(line)
            written += line
            f.flush()
            # Another reader, the tool among them, reads it all while the
            # file is still open.
            assert zeltra.decompress(path.read_bytes()) == written
            assert tool(["-dc", str(path)]) == written
        size = path.stat().st_size
        f.flush()
        assert path.stat().st_size == size, "a flush with nothing new writes nothing"
    assert path.stat().st_size == size, "nor does close() after a flush"
    with zeltra.open(path, "rb") as f:
        assert f.read() == written


def test_sync_flush_ends_a_frame_for_22_bytes():
    line = random_bytes(80)  # stored raw: its cost is its length
    compressor = zeltra.ZeltraCompressor()
    flushed = [compressor.compress(line) + compressor.flush(zeltra.FLUSH_SYNC) for _ in range(3)]
    assert flushed == [flushed[0]] * 3, "each flush ends a frame of its own"
    assert len(flushed[0]) == 22 + 4 + len(line)
    assert compressor.flush(zeltra.FLUSH_SYNC) == b""
    assert compressor.flush() == b""  # and the stream is finished
    stream = b"".join(flushed)
    assert zeltra.decompress(stream) == 3 * line
    with pytest.raises(ValueError, match="mode must be"):
        zeltra.ZeltraCompressor().flush(7)


def test_context_gives_the_module_functions_bytes_call_after_call():
    context = zeltra.ZeltraContext(3, block_size=SMALL_BLOCKS, threads=2)
    for data in [sample_text(2000), sample_text(3 * SMALL_BLOCKS + 5), b"", random_bytes(300)] * 2:
        frame = context.compress(data)
        assert frame == zeltra.compress(data, 3, block_size=SMALL_BLOCKS)
        assert context.decompress(frame) == data
        # A failed call leaves the context as good as new.
        with pytest.raises(zeltra.ZeltraError) as failure:
            context.decompress(frame[:-1])
        assert failure.value.code == zeltra.ErrorCode.UNEXPECTED_END
    with pytest.raises(zeltra.ZeltraError, match="memory_limit raises it"):
        zeltra.ZeltraContext(memory_limit=1 << 16).decompress(zeltra.compress(sample_text(1 << 20)))
    with pytest.raises(ValueError, match="level must be"):
        zeltra.ZeltraContext(13)


def test_errors_carry_codes_that_keep_their_numbers():
    frame = zeltra.compress(sample_text(3 * SMALL_BLOCKS), block_size=SMALL_BLOCKS)
    damaged = bytearray(frame)
    damaged[40] ^= 0x10
    checksum = bytearray(frame)
    checksum[-1] ^= 1
    for bad, code in [
        (b"", zeltra.ErrorCode.NOT_A_FRAME),
        (bytes(damaged), zeltra.ErrorCode.DAMAGED_BLOCK),
        (bytes(checksum), zeltra.ErrorCode.CHECKSUM_MISMATCH),
        (frame[:-1], zeltra.ErrorCode.UNEXPECTED_END),
        (frame + b"x", zeltra.ErrorCode.TRAILING_DATA),
    ]:
        with pytest.raises(zeltra.ZeltraError) as failure:
            zeltra.decompress(bad)
        assert failure.value.code is code
    with pytest.raises(zeltra.ZeltraError) as failure:
        zeltra.decompress_block(b"not a block at all")
    assert failure.value.code is zeltra.ErrorCode.NOT_A_FRAME
    # The numbers of the C interface's zeltra_error.
    assert (zeltra.ErrorCode.NOT_A_FRAME, zeltra.ErrorCode.DAMAGED_BLOCK, zeltra.ErrorCode.MEMORY_LIMIT) == (1, 7, 16)
    assert len(zeltra.ErrorCode) == 18


def live_threads():
    """The process's threads once the count holds still: a thread that was
    joined may linger in /proc for a moment after join() returned."""
    count = len(os.listdir("/proc/self/task"))
    for _ in range(200):
        time.sleep(0.005)
        now = len(os.listdir("/proc/self/task"))
        if now == count:
            return count
        count = now
    return count


@pytest.mark.parametrize("threads, started", [(0, 0), (1, 0), (3, 3)])
def test_threads_counted_as_zstandard_counts_them(threads, started):
    data = sample_text(5 * SMALL_BLOCKS)
    expected = zeltra.compress(data, 1, block_size=SMALL_BLOCKS)
    assert zeltra.compress(data, 1, block_size=SMALL_BLOCKS, threads=threads) == expected
    before = live_threads()
    compressor = zeltra.ZeltraCompressor(1, block_size=SMALL_BLOCKS, threads=threads)
    stream = compressor.compress(data)
    # The threads run from the first block to the compressor's end.
    assert live_threads() == before + started
    stream += compressor.flush()
    assert zeltra.decompress(stream) == data


def test_frame_info_and_content_size():
    data = sample_text(2 * SMALL_BLOCKS + 3)
    sized = zeltra.compress(data, block_size=SMALL_BLOCKS)
    info = zeltra.frame_info(sized)
    assert (info.version, info.flags, info.block_size, info.content_size, info.header_size) == (
        1, 1, SMALL_BLOCKS, len(data), 18)
    compressor = zeltra.ZeltraCompressor()
    piped = compressor.compress(data) + compressor.flush(zeltra.FLUSH_SYNC) + compressor.compress(b"tail")
    piped += compressor.flush()
    assert zeltra.frame_info(piped) == (1, 0, 1 << 20, None, 10)
    assert zeltra.content_size(piped) == len(data) + 4
    assert zeltra.content_size(sized + piped) == 2 * len(data) + 4
    for bad, code in [(sized[:12], zeltra.ErrorCode.UNEXPECTED_END), (b"PK\x03\x04", zeltra.ErrorCode.NOT_A_FRAME)]:
        with pytest.raises(zeltra.ZeltraError) as failure:
            zeltra.frame_info(bad)
        assert failure.value.code is code
    with pytest.raises(zeltra.ZeltraError) as failure:
        zeltra.content_size(piped[:-1])
    assert failure.value.code is zeltra.ErrorCode.UNEXPECTED_END

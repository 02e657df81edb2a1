"""Skippable frames before, between and after frames: passed over by every
reader of the package; one cut short is an unexpected end."""

import io
import struct

import pytest
import zeltra
from conftest import sample_text


def skippable(variant, data):
    return struct.pack("<4sI", bytes([0x80 | variant]) + b"ZLS", len(data)) + data


DATA = sample_text(100000)
FRAME = zeltra.compress(DATA, block_size=1 << 16)
META = skippable(9, b"index" * 1000)  # 89 5A 4C, like a frame's magic
EMPTY = skippable(0, b"")


@pytest.mark.parametrize(
    "stream, content",
    [
        (META + FRAME, DATA),
        (FRAME + EMPTY + META + FRAME + EMPTY, DATA + DATA),
        (EMPTY + META, b""),
    ],
    ids=["first", "between and last", "alone"],
)
def test_every_reader_passes_over_them(stream, content):
    assert zeltra.decompress(stream) == content
    assert zeltra.ZeltraContext().decompress(stream) == content
    assert zeltra.content_size(stream) == len(content)
    with zeltra.ZeltraFile(io.BytesIO(stream)) as f:
        assert f.read() == content
    # The decompressor ends at each frame, a skippable one too.
    back, rest = b"", stream
    while rest:
        decompressor = zeltra.ZeltraDecompressor()
        back += decompressor.decompress(rest)
        assert decompressor.eof
        rest = decompressor.unused_data
    assert back == content


def test_frame_info_reads_the_first_frame_after_them():
    assert zeltra.frame_info(META + EMPTY + FRAME) == (1, 1, 1 << 16, len(DATA), 18)
    for cut in [META[:-1], META, META + FRAME[:5]]:
        with pytest.raises(zeltra.ZeltraError) as failure:
            zeltra.frame_info(cut)
        assert failure.value.code is zeltra.ErrorCode.UNEXPECTED_END


def test_cut_short_or_claiming_more_than_there_is():
    huge = struct.pack("<4sI", b"\x80ZLS", 0xFFFFFFFF) + bytes(100)
    for stream in [FRAME + META[:6], FRAME + META[:-1], FRAME + huge]:
        for call in [zeltra.decompress, zeltra.content_size]:
            with pytest.raises(zeltra.ZeltraError) as failure:
                call(stream)
            assert failure.value.code is zeltra.ErrorCode.UNEXPECTED_END
        with pytest.raises((zeltra.ZeltraError, EOFError)):
            with zeltra.ZeltraFile(io.BytesIO(stream)) as f:
                f.read()


def test_skippable_frame_writes_what_readers_pass_over():
    assert zeltra.skippable_frame(b"hi", 5) == skippable(5, b"hi") == b"\x85ZLS\x02\0\0\0hi"
    assert zeltra.decompress(zeltra.skippable_frame(b"") + FRAME) == DATA
    with pytest.raises(zeltra.ZeltraError) as failure:
        zeltra.skippable_frame(b"x", variant=16)
    assert failure.value.code is zeltra.ErrorCode.INVALID_ARGUMENT

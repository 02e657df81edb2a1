"""zdict=: small messages compressed with a dictionary, in every interface."""

import pytest
import zeltra
from conftest import sample_text

DICT = sample_text(60_000, 3)
# Within the last 4 KiB, which level 1 reaches.
MESSAGE = DICT[-3_900:-3_200] + DICT[-1_000:-200]


@pytest.mark.parametrize("level", [1, 6, 12])
def test_one_call_functions_shrink_and_need_the_same_zdict(level):
    plain = zeltra.compress(MESSAGE, level)
    frame = zeltra.compress(MESSAGE, level, zdict=DICT)
    assert len(frame) * 3 < len(plain)
    assert zeltra.decompress(frame, zdict=memoryview(DICT)) == MESSAGE
    # A frame made without one decodes with one too; an empty zdict is none.
    assert zeltra.decompress(plain, zdict=DICT) == MESSAGE
    assert zeltra.compress(MESSAGE, level, zdict=b"") == plain


@pytest.mark.parametrize(
    "zdict, code",
    [(None, zeltra.ErrorCode.DICTIONARY_NEEDED), (DICT[:-1], zeltra.ErrorCode.DICTIONARY_MISMATCH)],
)
def test_without_it_or_with_another_the_frame_is_refused(zdict, code):
    frame = zeltra.compress(MESSAGE, 6, zdict=DICT)
    with pytest.raises(zeltra.ZeltraError) as raised:
        zeltra.decompress(frame, zdict=zdict)
    assert raised.value.code == code
    d = zeltra.ZeltraDecompressor(zdict=zdict)
    with pytest.raises(zeltra.ZeltraError):
        d.decompress(frame)


def test_context_and_incremental_objects():
    context = zeltra.ZeltraContext(12, zdict=bytearray(DICT))
    frames = [context.compress(MESSAGE[i:]) for i in range(0, 600, 100)]
    assert [context.decompress(f) for f in frames] == [MESSAGE[i:] for i in range(0, 600, 100)]
    assert frames[0] == zeltra.compress(MESSAGE, 12, zdict=DICT)
    c = zeltra.ZeltraCompressor(6, zdict=DICT)
    stream = c.compress(MESSAGE) + c.flush()
    d = zeltra.ZeltraDecompressor(zdict=DICT)
    assert d.decompress(stream) == MESSAGE and d.eof


def test_zdict_must_be_bytes_like():
    with pytest.raises(TypeError):
        zeltra.compress(MESSAGE, zdict="text")


def test_compact_frames_are_26_bytes_smaller():
    normal = zeltra.compress(MESSAGE, 12, zdict=DICT)
    compact = zeltra.compress(MESSAGE, 12, zdict=DICT, compact=True)
    assert len(compact) + 26 == len(normal)
    assert zeltra.decompress(compact, zdict=DICT) == MESSAGE
    context = zeltra.ZeltraContext(12, zdict=DICT, compact=True)
    assert context.compress(MESSAGE) == compact
    assert context.decompress(compact) == MESSAGE
    # Only content of up to 65535 bytes takes the compact form.
    large = DICT + DICT
    assert zeltra.compress(large, 1, compact=True) == zeltra.compress(large, 1)

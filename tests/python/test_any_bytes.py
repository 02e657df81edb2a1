"""No bytes make the package crash: every input decodes or raises ZeltraError."""

import pytest
import zeltra
from conftest import sample_text

hypothesis = pytest.importorskip("hypothesis")
from hypothesis import given, settings  # noqa: E402
from hypothesis import strategies as st  # noqa: E402

FRAME = zeltra.compress(sample_text(3000) * 30, 9, block_size=1 << 16)
BLOCK = zeltra.compress_block(sample_text(3000))
quick = settings(max_examples=300, deadline=None, database=None)


@st.composite
def edited(draw, original):
    """original with a few bytes changed, cut out or put in."""
    data = bytearray(original)
    for _ in range(draw(st.integers(1, 4))):
        at = draw(st.integers(0, len(data)))
        kind = draw(st.sampled_from(["flip", "cut", "insert", "truncate"]))
        if kind == "flip" and at < len(data):
            data[at] ^= draw(st.integers(1, 255))
        elif kind == "cut":
            del data[at : at + draw(st.integers(1, 64))]
        elif kind == "insert":
            data[at:at] = draw(st.binary(min_size=1, max_size=16))
        else:
            del data[at:]
    return bytes(data)


def decodes_or_refuses(function, data):
    try:
        return function(data)
    except zeltra.ZeltraError:
        return None


@quick
@given(st.one_of(st.binary(max_size=300), edited(FRAME)))
def test_decompress(data):
    content = decodes_or_refuses(zeltra.decompress, data)
    assert content is None or isinstance(content, bytes)


@quick
@given(edited(FRAME), st.lists(st.integers(1, 5000), min_size=1, max_size=20), st.integers(-1, 70_000))
def test_decompressor_in_pieces(data, cuts, max_length):
    decompressor = zeltra.ZeltraDecompressor()
    at = 0
    try:
        for cut in cuts:
            decompressor.decompress(data[at : at + cut], max_length)
            at += cut
            if decompressor.eof:
                break
    except zeltra.ZeltraError:
        pass


@quick
@given(st.one_of(st.binary(max_size=200).map(lambda tail: b"KW" + tail), edited(BLOCK)))
def test_block_functions(block):
    content = decodes_or_refuses(zeltra.decompress_block, block)
    if content is not None:
        assert len(content) == zeltra.block_uncompressed_size(block)
        assert zeltra.inplace_margin(block) >= 0
    decodes_or_refuses(zeltra.inplace_margin, block)

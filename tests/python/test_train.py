"""train_dictionary."""

import pytest
import zeltra


def record(i):
    return b"".join(
        b'{"id": %d, "state": "%s", "seen_ms": %d}\n' % (v, b"online" if v % 3 else b"away", v * 37)
        for v in ((i * 7919 + line * 104729) % 100000 for line in range(6))
    )


SAMPLES = [record(i) for i in range(80)]


def test_a_dictionary_from_any_buffers_the_same_each_time():
    dictionary = zeltra.train_dictionary(4096, SAMPLES)
    assert isinstance(dictionary, bytes) and 256 < len(dictionary) <= 4096
    assert zeltra.train_dictionary(4096, [memoryview(s) for s in SAMPLES]) == dictionary
    assert zeltra.train_dictionary(dict_size=4096, samples=tuple(bytearray(s) for s in SAMPLES)) == dictionary
    assert len(zeltra.train_dictionary(256, SAMPLES)) <= 256


@pytest.mark.parametrize(
    "size, samples, error, message",
    [
        (4096, SAMPLES[:1], ValueError, "at least 2 samples"),
        (4096, [b"", b""], ValueError, "share nothing"),
        (255, SAMPLES, ValueError, "dict_size must be 256"),
        (4096, [b"a", "text"], TypeError, r"samples\[1\] must be a bytes-like object"),
        (4096, 5, TypeError, "samples must be a sequence"),
    ],
    ids=["one sample", "empty samples", "small size", "a str", "not a sequence"],
)
def test_what_it_refuses(size, samples, error, message):
    with pytest.raises(error, match=message):
        zeltra.train_dictionary(size, samples)

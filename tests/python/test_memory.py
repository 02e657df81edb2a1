"""Forged .zlt streams, and the memory_limit and max_block_size arguments.

The streams are those the C++ tests build (tests/support/forged_frames.h),
laid down here with struct: each claims far more than it holds, and must
fail without taking memory for its claims.
"""

import io
import os
import struct
import subprocess
import sys

import pytest
import zeltra

MiB = 1 << 20
LARGEST = 256 * MiB
MAGIC = b"\x89ZLT\x01"
RAW = 0x80000000
XXH64_OF_NOTHING = 0xEF46DB3751D8E999


def header(block_size, content_size=None):
    if content_size is None:
        return MAGIC + struct.pack("<BI", 0, block_size)
    return MAGIC + struct.pack("<BIQ", 1, block_size, content_size)


def block(payload, raw=False):
    return struct.pack("<I", len(payload) | (RAW if raw else 0)) + payload


def trailer(checksum=XXH64_OF_NOTHING):
    return struct.pack("<IQ", 0, checksum)


def codec_block(size, fields):
    """A ZELTRA block without checksum whose stream is fields, (value, bit count) pairs."""
    bits = "".join(format(value, f"0{count}b") for value, count in fields)
    bits += "0" * (-len(bits) % 32)
    words = [int(bits[i : i + 32], 2) for i in range(0, len(bits), 32)]
    return b"KW" + struct.pack("<II", size, 0) + struct.pack(f"<{len(words)}I", *words)


def gamma(value):
    """The interleaved gamma code of value >= 2, as fields."""
    data = format(value, "b")[1:]
    return [(int(bit) << 1 | (i + 1 < len(data)), 2) for i, bit in enumerate(data)]


WIDTH_8 = [(0b001000001, 9)]
END = [(0, 12)]


def zeros_block(size):
    """A ZeroByte and a RepeatMatch of size - 1: size zeros in a few words."""
    return codec_block(size, WIDTH_8 + [(0b0010001, 7), (0b0100, 4)] + gamma(size - 1) + END)


def forged_streams():
    first = zeltra.compress(b"x" * 65535, 1, block_size=1 << 16)
    offset_zero = codec_block(16, WIDTH_8 + [(0b100000001, 9), (0b01, 2), (0b10, 2), (0, 8)] + gamma(11) + END)
    garbage = zeros_block(MiB)[:10] + bytes((i * 73 + 11) % 256 for i in range(4086))
    return {
        "huge content size": (header(LARGEST, 1 << 60) + block(b"abc", raw=True) + trailer(), "content size mismatch"),
        "huge block size with no blocks": (header(LARGEST) + trailer(), None),
        "short block claiming 256 MiB": (
            header(LARGEST, LARGEST) + block(codec_block(LARGEST, WIDTH_8 + [(0b101100001, 9)] + END)) + trailer(),
            "damaged block 1",
        ),
        "stored block cut short": (header(LARGEST) + struct.pack("<I", LARGEST | RAW) + bytes(100), "unexpected end"),
        "compressed block cut short": (
            header(LARGEST) + struct.pack("<I", LARGEST) + zeros_block(LARGEST).ljust(100, b"Z"),
            "unexpected end",
        ),
        "skippable frame cut short": (
            header(LARGEST) + trailer() + struct.pack("<4sI", b"\x80ZLS", 0xFFFFFFFF) + b"Z" * 100,
            "unexpected end",
        ),
        "valid block header over garbage": (header(MiB) + block(garbage) + trailer(), "damaged block 1"),
        "copy from offset 0 after a frame": (
            first + header(1 << 16) + block(offset_zero) + trailer(),
            "damaged block 2",
        ),
    }


FORGED = forged_streams()

# A literal and an end marker under a header that claims 2000 MiB.
FORGED_BLOCK = codec_block(2000 * MiB, WIDTH_8 + [(0b101100001, 9)] + END)


def zeros_frame(blocks, block_size=LARGEST):
    """blocks blocks of block_size zeros; its checksum is not that of the content."""
    size = blocks * block_size
    return header(block_size, size) + block(zeros_block(block_size)) * blocks + trailer(0)


def decompress_frame_by_frame(stream):
    """ZeltraDecompressor on each frame of stream; False when one waits for more input."""
    while stream:
        decompressor = zeltra.ZeltraDecompressor()
        decompressor.decompress(stream)
        if not decompressor.eof:
            return False
        stream = decompressor.unused_data
    return True


@pytest.mark.parametrize("name", FORGED)
def test_forged_streams_fail_with_their_reason(name):
    stream, reason = FORGED[name]
    if reason is None:
        assert zeltra.decompress(stream) == b""
        assert zeltra.open(io.BytesIO(stream)).read() == b""
        return
    with pytest.raises(zeltra.ZeltraError, match=reason):
        zeltra.decompress(stream)
    if reason == "unexpected end":
        # Incremental decoding waits for more; a file ends there.
        assert not decompress_frame_by_frame(stream)
        with pytest.raises(EOFError):
            zeltra.open(io.BytesIO(stream)).read()
        return
    # A decompressor, and a file's, counts the blocks of its own frame.
    reason = reason.rstrip(" 0123456789")
    with pytest.raises(zeltra.ZeltraError, match=reason):
        decompress_frame_by_frame(stream)
    with pytest.raises(zeltra.ZeltraError, match=reason):
        zeltra.open(io.BytesIO(stream)).read()


SANITIZED = "asan" in os.environ.get("LD_PRELOAD", "")


@pytest.mark.skipif(SANITIZED, reason="the sanitizer's shadow memory needs the address space")
def test_forged_streams_take_no_memory_for_their_claims():
    # In a process whose address space may grow by 128 MiB, half of what
    # most streams claim (and the block 2000 MiB), and that runs on one CPU (threads' stacks take
    # address space too): memory taken for a claim, touched or not, would
    # raise MemoryError in place of ZeltraError.
    script = f"""
import os, resource, sys, zeltra
sys.path.insert(0, {os.path.dirname(__file__)!r})
from test_memory import FORGED, FORGED_BLOCK, decompress_frame_by_frame
os.sched_setaffinity(0, [min(os.sched_getaffinity(0))])
with open("/proc/self/statm") as f:
    pages = int(f.read().split()[0])
room = pages * resource.getpagesize() + 128 * 2**20
resource.setrlimit(resource.RLIMIT_AS, (room, room))
for name, (stream, reason) in FORGED.items():
    for decode in (zeltra.decompress, decompress_frame_by_frame):
        try:
            decode(stream)
        except zeltra.ZeltraError:
            pass
        except MemoryError:
            sys.exit(name)
try:
    zeltra.decompress_block(FORGED_BLOCK)
except zeltra.ZeltraError:
    pass
except MemoryError:
    sys.exit("block claiming 2000 MiB")
"""
    result = subprocess.run([sys.executable, "-c", script], stderr=subprocess.PIPE, text=True)
    assert result.returncode == 0, result.stderr


def test_forged_block_is_damaged():
    with pytest.raises(zeltra.ZeltraError, match="damaged block"):
        zeltra.decompress_block(FORGED_BLOCK)
    assert zeltra.decompress_block(zeros_block(1000)) == bytes(1000)


def test_memory_limit_below_one_block_is_refused_at_once_naming_the_argument():
    frame = zeros_frame(4)
    message = r"decoding needs 257 MiB of memory, above the memory limit \(memory_limit raises it\)"
    with pytest.raises(zeltra.ZeltraError, match=message):
        zeltra.decompress(frame, memory_limit=100 * MiB)
    with pytest.raises(zeltra.ZeltraError, match=message):
        zeltra.ZeltraDecompressor(memory_limit=100 * MiB).decompress(frame)
    with pytest.raises(zeltra.ZeltraError, match=message):
        zeltra.open(io.BytesIO(frame), memory_limit=100 * MiB).read()


def test_memory_limit_lets_large_blocks_through_one_at_a_time():
    # Two blocks of 256 MiB within 300 MiB: each decodes, and only the
    # frame's checksum (which this frame gets wrong) fails.
    decompressor = zeltra.ZeltraDecompressor(memory_limit=300 * MiB)
    taken = len(decompressor.decompress(zeros_frame(2), max_length=MiB))
    with pytest.raises(zeltra.ZeltraError, match="checksum mismatch"):
        while True:
            taken += len(decompressor.decompress(b"", max_length=64 * MiB))
    assert taken > LARGEST


def test_max_block_size_in_every_reader():
    stream = header(LARGEST) + trailer()
    reason = "block size above the decoder's limit"
    with pytest.raises(zeltra.ZeltraError, match=reason):
        zeltra.decompress(stream, max_block_size=MiB)
    with pytest.raises(zeltra.ZeltraError, match=reason):
        zeltra.open(io.BytesIO(stream), max_block_size=MiB).read()
    assert zeltra.decompress(stream, max_block_size=LARGEST) == b""


@pytest.mark.parametrize(
    ("value", "error"), [(-1, ValueError), (2**64, ValueError), ("1G", TypeError), (1.5, TypeError)]
)
def test_memory_limit_must_be_none_or_a_count_of_bytes(value, error):
    with pytest.raises(error, match="memory_limit"):
        zeltra.decompress(b"", memory_limit=value)
    with pytest.raises(error, match="memory_limit"):
        zeltra.ZeltraDecompressor(memory_limit=value)

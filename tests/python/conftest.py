"""Fixtures of the package's tests: sample data, the zeltra tool, the corpus."""

import os
import pathlib
import random
import subprocess

import pytest


def sample_text(size: int, seed: int = 1) -> bytes:
    """Compressible bytes: words drawn from a small vocabulary."""
    rng = random.Random(seed)
    words = [bytes(rng.choices(b"abcdefghijklmnopqrstuvwxyz", k=rng.randint(2, 9))) for _ in range(300)]
    out = bytearray()
    while len(out) < size:
        out += rng.choice(words) + rng.choice([b" ", b" ", b", ", b".\n"])
    return bytes(out[:size])


def random_bytes(size: int, seed: int = 2) -> bytes:
    return random.Random(seed).randbytes(size)


@pytest.fixture(scope="session")
def tool():
    """Runs the built zeltra tool: tool(args, input) -> its standard output."""
    path = os.environ.get("ZELTRA_TOOL")
    if not path or not os.path.exists(path):
        pytest.skip("ZELTRA_TOOL does not name the built zeltra tool")

    def run(args, data=b""):
        return subprocess.run([path, *args], input=data, stdout=subprocess.PIPE, check=True).stdout

    return run


@pytest.fixture(scope="session")
def corpus() -> bytes:
    """The corpus files concatenated, when the corpus lies beside the project."""
    folder = pathlib.Path(os.environ.get("ZELTRA_CORPUS_DIR", ""))
    files = sorted(p for p in folder.glob("*") if p.is_file()) if folder.is_dir() else []
    if not files:
        pytest.skip("no corpus")
    return b"".join(p.read_bytes() for p in files)

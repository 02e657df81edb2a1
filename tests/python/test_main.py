"""python3 -m zeltra: files and pipes that the zeltra tool reads and writes,
and the refusals that leave files as they were."""

import os
import subprocess
import sys

import pytest
import zeltra

from conftest import sample_text


def module(args, data=b"", cwd=None):
    return subprocess.run([sys.executable, "-m", "zeltra", *args], input=data, cwd=cwd,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE)


@pytest.mark.parametrize("level", [1, 6, 12])
def test_files_round_trip_with_the_tool(tmp_path, tool, level):
    data = sample_text(300_000, seed=level)
    original = tmp_path / "notes.txt"
    original.write_bytes(data)
    os.chmod(original, 0o640)
    os.utime(original, (1_000_000_000, 1_000_000_000))

    assert module([f"-{level}", str(original)]).returncode == 0
    packed = tmp_path / "notes.txt.zlt"
    assert original.read_bytes() == data, "the input is kept"
    assert packed.stat().st_mode & 0o777 == 0o640
    assert packed.stat().st_mtime == 1_000_000_000
    assert tool(["-dc", str(packed)]) == data

    (tmp_path / "tool.zlt").write_bytes(tool([f"-{level}", "-c"], data))
    run = module(["-d", "-o", str(tmp_path / "back"), str(tmp_path / "tool.zlt")])
    assert run.returncode == 0, run.stderr
    assert (tmp_path / "back").read_bytes() == data
    assert module(["-t", str(tmp_path / "tool.zlt")]).returncode == 0


def test_pipes(tool):
    data = sample_text(200_000)
    packed = module(["-9"], data).stdout
    assert tool(["-dc"], packed) == data
    assert module(["-dc", "-"], tool(["-c"], data) * 2).stdout == data * 2, "frames back to back"


def test_refusals_leave_files_as_they_were(tmp_path):
    data = sample_text(100_000)
    (tmp_path / "a").write_bytes(data)
    (tmp_path / "a.zlt").write_bytes(b"old")
    (tmp_path / "plain").write_bytes(data)
    frame = module(["-c", "a"], cwd=tmp_path).stdout
    (tmp_path / "cut.zlt").write_bytes(frame[: len(frame) // 2])
    (tmp_path / "foreign.zlt").write_bytes(data)
    before = {path.name: path.read_bytes() for path in tmp_path.iterdir()}

    cases = [
        (["a"], "zeltra: a.zlt: file exists; use -f to overwrite"),
        (["-d", "plain"], "zeltra: plain: unknown suffix (not .zlt); use -c or -o"),
        (["-d", "cut.zlt"], "zeltra: cut.zlt: unexpected end of file"),
        (["-d", "foreign.zlt"], "zeltra: foreign.zlt: not a zeltra file"),
        (["missing"], "zeltra: missing: No such file or directory"),
    ]
    for args, message in cases:
        run = module(args, cwd=tmp_path)
        assert (run.returncode, run.stderr.decode().strip()) == (1, message)
    after = {path.name: path.read_bytes() for path in tmp_path.iterdir()}
    assert after == before, "no output, no temporary file"

    # One failure does not stop the other files; -f replaces.
    run = module(["-f", "missing", "a"], cwd=tmp_path)
    assert run.returncode == 1
    assert module(["-dc", "a.zlt"], cwd=tmp_path).stdout == data


def test_memory_limit_as_the_tool_names_it(tmp_path):
    from test_memory import zeros_frame

    (tmp_path / "zeros.zlt").write_bytes(zeros_frame(4))
    run = module(["-t", "-M", "100M", "zeros.zlt"], cwd=tmp_path)
    assert (run.returncode, run.stderr.decode().strip()) == (
        1,
        "zeltra: zeros.zlt: decoding needs 257 MiB of memory, above the memory limit (--memory=SIZE raises it)",
    )


def test_command_line_errors():
    assert module(["-o", "out", "one", "two"]).returncode == 2
    assert module(["--no-such-option"]).returncode == 2
    assert module(["-M", "1T", "-d", "x.zlt"]).returncode == 2
    version = module(["--version"])
    assert version.returncode == 0 and version.stdout.split()[-1].decode() == zeltra.__version__

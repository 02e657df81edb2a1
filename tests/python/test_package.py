"""The package as a whole: its versions and its type stubs."""

import ast
import pathlib

import zeltra


def test_versions():
    assert zeltra.__version__ == zeltra.library_version()
    assert [int(part) for part in zeltra.__version__.split(".")]


def test_stubs_name_every_public_name():
    package = pathlib.Path(zeltra.__file__).parent
    assert (package / "py.typed").exists()
    stub = ast.parse((package / "__init__.pyi").read_text())
    names = {node.name for node in stub.body if isinstance(node, (ast.FunctionDef, ast.ClassDef))}
    names |= {node.target.id for node in stub.body if isinstance(node, ast.AnnAssign)} - {"__version__"}
    assert names == set(zeltra.__all__)

"""The extension zeltra._zeltra, built from the same sources as the CMake build:
every .cpp of the codec (codec/ and below) and of the frame library
(frame/), linked into the module with the bindings in src/. The version
is the library's, read from codec/zeltra.h.

The sources are those of the tree around this folder; pip (21.3 and later)
builds a local folder in place, so that they are found there. Building needs
a C++17 compiler and libxxhash's header (Debian: g++, libxxhash-dev), whose
XXH64 the frame library compiles inline.
"""

import os
import pathlib
import re

from setuptools import Extension, setup

PACKAGE_DIR = pathlib.Path(__file__).resolve().parent
TREE = PACKAGE_DIR.parent


def library_sources():
    codec = TREE / "codec"
    if not (codec / "zeltra.h").is_file():
        raise SystemExit(f"zeltra: the library's sources are not at {TREE}; "
                         "build from the python/ folder of the source tree")
    return sorted(codec.rglob("*.cpp")) + sorted((TREE / "frame").glob("*.cpp"))


def library_headers():
    """What the sources include, so that a change to it rebuilds the module."""
    return (sorted((TREE / "codec").rglob("*.h")) + sorted((TREE / "frame").glob("*.h"))
            + sorted((PACKAGE_DIR / "src").glob("*.h")))


def library_version():
    header = (TREE / "codec" / "zeltra.h").read_text()
    parts = [re.search(rf"^#define ZELTRA_VERSION_{part} (\d+)$", header, re.M).group(1)
             for part in ("MAJOR", "MINOR", "PATCH")]
    return ".".join(parts)


def relative(paths):
    """setuptools takes paths relative to this folder."""
    return [os.path.relpath(path, PACKAGE_DIR) for path in paths]


extension = Extension(
    "zeltra._zeltra",
    sources=relative(library_sources() + sorted((PACKAGE_DIR / "src").glob("*.cpp"))),
    include_dirs=relative([TREE, TREE / "frame", PACKAGE_DIR / "src"]),
    depends=relative(library_headers()),
    language="c++",
    # As the CMake build's Release: -O3, no debug information.
    extra_compile_args=["-std=c++17", "-O3", "-g0", "-fvisibility=hidden", "-fvisibility-inlines-hidden",
                        "-pthread"],
    extra_link_args=["-pthread"],
)

setup(
    version=library_version(),
    packages=["zeltra"],
    package_data={"zeltra": ["py.typed", "*.pyi"]},
    ext_modules=[extension],
)

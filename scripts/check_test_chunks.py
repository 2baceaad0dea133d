#!/usr/bin/env python3
"""Chunk check: no two test files that a test program compiles together
(through the generated chunk files, cmake/Q7.cmake) define a function of the
same name at file scope, and no two engine or tool files of one chunk do. Two
definitions with the same signature stop the build, but two overloads compile,
and a call in one file can then quietly take the other file's function. A test
program's names are compared over all its chunked files, not only one chunk's,
since the chunks shift as files are added; an engine chunk's only over its own
files (a library's files define public overloads of one name in many files,
and each layout the chunks take is checked by the build that makes it).

  scripts/check_test_chunks.py --build BUILD_DIR [--root TREE]

Reads BUILD_DIR/tests/**/chunks/*.cpp, BUILD_DIR/src/**/chunks/*.cpp and the
tools' and content generators' chunks (their "#include" lines name the files,
relative to tests/, src/ and the tree; a build without chunks passes). The
tools' chunks are checked as the engine's.
A file-scope function is a definition or declaration that starts in the first
column (the layout of the tests' helpers); members defined outside their class
(`Type::Name(`) do not count. Prints one line per clash, naming the files, and
exits 1 when there is any: list one of the files in its folder's Q7_TEST_ALONE
(Q7_SOURCE_ALONE for the engine's), or rename the helper."""

import argparse
import collections
import glob
import os
import re
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import source_scan  # noqa: E402

_CHUNK_MEMBER = re.compile(r'^#include "([^"]+)"', re.M)
# A line that begins at column 0 with a return type and a name and opens a
# parameter list: `static int Name(`, `std::vector<T> Name(`, `const X& Name(`.
_FUNCTION = re.compile(r"^(?:[\w:<>,\*&]+[ \t]+)+[\*&]*(\w+)[ \t]*\(")
_NOT_NAMES = {"TEST", "TEST_F", "TEST_P", "TYPED_TEST", "INSTANTIATE_TEST_SUITE_P", "main", "operator",
              "if", "for", "while", "switch", "return", "sizeof", "decltype", "alignas", "static_assert"}


def _chunks(build, folder):
    return sorted(glob.glob(os.path.join(build, folder, "**", "chunks", "*.cpp"), recursive=True))


def programs(build):
    """{test program: [test file relative to tests/, ...]} from the build's chunk files."""
    found = collections.defaultdict(list)
    for chunk in _chunks(build, "tests"):
        program = os.path.basename(chunk)[: -len(".cpp")].rsplit("_", 1)[0]
        found[program] += _CHUNK_MEMBER.findall(source_scan.read(chunk))
    return found


def engine_chunks(build):
    """{engine chunk: [file relative to src/, ...]} from the build's chunk files."""
    return {os.path.basename(chunk)[: -len(".cpp")]: _CHUNK_MEMBER.findall(source_scan.read(chunk))
            for chunk in _chunks(build, "src")}


def tool_chunks(build):
    """{tool chunk: [file relative to the tree, ...]}: the tools' and content generators' chunks."""
    return {os.path.basename(chunk)[: -len(".cpp")]: _CHUNK_MEMBER.findall(source_scan.read(chunk))
            for folder in ("tools", "content") for chunk in _chunks(build, folder)}


def file_scope_functions(text):
    """{name: first line} of the file-scope functions of a blanked source."""
    names = {}
    for number, line in enumerate(text.split("\n"), 1):
        match = _FUNCTION.match(line)
        if match and match.group(1) not in _NOT_NAMES and not line.rstrip().endswith(";"):
            names.setdefault(match.group(1), number)
    return names


def _clashes(root, folder, groups):
    problems = []
    for group, files in sorted(groups.items()):
        defined = collections.defaultdict(list)
        for relative in files:
            path = os.path.join(root, folder, relative)
            place = os.path.normpath(os.path.join(folder, relative))
            for name, line in file_scope_functions(source_scan.blank_code(source_scan.read(path))).items():
                defined[name].append(f"{place}:{line}")
        for name, places in sorted(defined.items()):
            if len(places) > 1:
                problems.append(f"{places[0]}: {group} compiles together files that each define {name}(): "
                                f"{', '.join(places)}")
    return problems


def check(root, build):
    return (_clashes(root, "tests", programs(build)) + _clashes(root, "src", engine_chunks(build))
            + _clashes(root, ".", tool_chunks(build)))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."),
                        help="the source tree (default: this checkout)")
    parser.add_argument("--build", required=True, help="the build folder whose chunk files are checked")
    args = parser.parse_args()
    if not os.path.isdir(os.path.join(args.build, "src")):
        print(f"check_test_chunks: no src/ folder under {args.build}", file=sys.stderr)
        return 2
    problems = check(os.path.abspath(args.root), os.path.abspath(args.build))
    for problem in problems:
        print(problem)
    if problems:
        print(f"check_test_chunks: {len(problems)} name(s) defined by more than one chunked file",
              file=sys.stderr)
        return 1
    print("check_test_chunks: no chunked files define the same function")
    return 0


if __name__ == "__main__":
    sys.exit(main())

"""Shared by the source checks: the C++ files of a tree, with comments and the
contents of string and character literals blanked out (columns and line numbers
kept), so that the checks see code only."""

import argparse
import os
import re
import sys

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c", ".inl")


def source_files(folder):
    """Every C/C++ file under `folder`, sorted, as paths."""
    found = []
    for directory, subfolders, files in os.walk(folder):
        subfolders.sort()
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                found.append(os.path.join(directory, name))
    return found


# What is not code, and numbers (so that a digit separator, 1'000, is not taken
# for a character literal). One pass of one expression keeps the scan fast.
_TOKENS = re.compile(r"""
    (?P<raw>(?<!\w)(?:u8|[uUL])?R"(?P<delimiter>[^()\\\s"]{0,16})\((?P<raw_body>.*?)\)(?P=delimiter)")
  | (?P<line_comment>//[^\n]*)
  | (?P<block_comment>/\*.*?(?:\*/|\Z))
  | (?P<string>"(?:\\.|[^"\\\n])*"?)
  | (?P<char>'(?:\\.|[^'\\\n])*'?)
  | (?P<number>(?<![\w.])\.?\d(?:[eEpP][+-]|[\w.'])*)
""", re.S | re.X)
_NOT_NEWLINE = re.compile(r"[^\n]")


def _blank(text):
    return _NOT_NEWLINE.sub(" ", text)


def _replace(match):
    kind = match.lastgroup
    token = match.group(0)
    if kind == "number":
        return token
    if kind in ("line_comment", "block_comment"):
        return _blank(token)
    if kind == "raw":
        start = match.start("raw_body") - match.start()
        end = match.end("raw_body") - match.start()
        return token[:start] + _blank(token[start:end]) + token[end:]
    # A string or character literal: the quotes stay, the contents go.
    closed = len(token) > 1 and token[-1] == token[0]
    return token[0] + _blank(token[1:-1] if closed else token[1:]) + (token[0] if closed else "")


def blank_code(text):
    """`text` with comments and literal contents replaced by spaces (newlines kept)."""
    return _TOKENS.sub(_replace, text)


_INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])')


def includes(original, blanked):
    """(line number, path, quoted) of every #include that is code, not a comment."""
    result = []
    for number, (line, code) in enumerate(zip(original.split("\n"), blanked.split("\n")), 1):
        match = _INCLUDE.match(code)
        if not match:
            continue
        closing = '"' if match.group(1) == '"' else ">"
        end = line.find(closing, match.end())
        if end > match.end():
            result.append((number, line[match.end():end], match.group(1) == '"'))
    return result


def read(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


def run_check(name, description, check, passed, failed):
    """The command line of a check: `--root TREE` (default: this checkout);
    prints each problem, then `failed(count)` on stderr with status 1, or
    `passed` with status 0; 2 when TREE has no src/ folder."""
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."),
                        help="the source tree (default: this checkout)")
    args = parser.parse_args()
    if not os.path.isdir(os.path.join(args.root, "src")):
        print(f"{name}: no src/ folder under {args.root}", file=sys.stderr)
        return 2
    problems = check(os.path.abspath(args.root))
    for problem in problems:
        print(problem)
    if problems:
        print(f"{name}: {failed(len(problems))}", file=sys.stderr)
        return 1
    print(f"{name}: {passed}")
    return 0

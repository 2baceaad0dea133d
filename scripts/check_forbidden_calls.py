#!/usr/bin/env python3
"""Forbidden-call check: outside src/platform/ no code calls the operating
system's file functions, SDL, Vulkan or FFmpeg, or includes their headers. Game
code goes through the interfaces of src/platform/ (files through platform/file).

  scripts/check_forbidden_calls.py [--root TREE]

Comments and string literals are ignored; names are matched whole, and member
calls (x.open(...), p->open(...)) are not the C library's. Prints one line per
finding ("file:line: ...") and exits 1 when there is any."""

import bisect
import os
import re
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import source_scan  # noqa: E402

# The system's file calls, by whole name; `::open(` and `std::fopen(` count, `x.open(` does not.
FILE_CALLS = ("fopen", "freopen", "fdopen", "fclose", "fread", "fwrite", "fseek", "fseeko", "ftell", "ftello",
              "open", "openat", "creat", "pread", "pread64", "preadv", "pwrite", "pwrite64", "opendir", "fsync",
              "fdatasync", "unlink", "rename", "mkdir", "stat", "lstat", "fstat")
_FILE_CALL = re.compile(r"(?<![\w.>$])(?:(?:std)?::\s*)?\b(" + "|".join(FILE_CALLS) + r")\s*\(")
# Names too common to forbid bare (a lambda may be called read), but the system's when written ::name(.
GLOBAL_CALLS = ("close", "read", "write", "lseek", "ftruncate", "dup", "dup2", "ioctl", "mmap", "munmap")
_GLOBAL_CALL = re.compile(r"(?<![\w:>.])::\s*(" + "|".join(GLOBAL_CALLS) + r")\s*\(")
_MEMBER_BEFORE = re.compile(r"(?:\.|->)\s*(?:(?:std)?::\s*)?$")

RULES = (
    (re.compile(r"\bstd\s*::\s*(ifstream|ofstream|fstream|filesystem)\b"), "uses std::{0}",
     "files go through platform/file"),
    (re.compile(r"\b(SDL_\w+)"), "uses {0}", "SDL is reached through src/platform/"),
    (re.compile(r"\b(vk[A-Z]\w*|Vk[A-Z]\w*|VK_[A-Z0-9_]+)"), "uses Vulkan's {0}",
     "the GPU is reached through platform/gpu"),
    (re.compile(r"\b((?:av|avformat|avcodec|avutil|avio|avfilter|swscale|sws|swr)_\w+)"), "uses FFmpeg's {0}",
     "movies are reached through src/platform/"),
)

_FORBIDDEN_HEADER = re.compile(
    r"^(SDL2?/|SDL[_.]|vulkan/|libav\w*/|libsw\w*/|fcntl\.h$|unistd\.h$|dirent\.h$|sys/stat\.h$|sys/mman\.h$|"
    r"filesystem$|fstream$)")


def check_text(text):
    """(line, message) of every finding in one file's text."""
    findings = []
    blanked = source_scan.blank_code(text)
    include_lines = set()
    for line, include, quoted in source_scan.includes(text, blanked):
        include_lines.add(line)
        if _FORBIDDEN_HEADER.match(include):
            bracket = f'"{include}"' if quoted else f"<{include}>"
            findings.append((line, f"includes {bracket} (only src/platform/ may)"))
    # The whole text at once (far faster than line by line); line numbers from the offsets.
    line_starts = [0] + [m.end() for m in re.finditer("\n", blanked)]

    def add(offset, message):
        line = bisect.bisect_right(line_starts, offset)
        if line not in include_lines:
            findings.append((line, message))

    for match in _FILE_CALL.finditer(blanked):
        if not _MEMBER_BEFORE.search(blanked[max(0, match.start() - 16):match.start()]):
            add(match.start(1), f"calls {match.group(1)}() (files go through platform/file)")
    for match in _GLOBAL_CALL.finditer(blanked):
        add(match.start(1), f"calls ::{match.group(1)}() (the system is reached through src/platform/)")
    for pattern, what, why in RULES:
        for match in pattern.finditer(blanked):
            add(match.start(1), f"{what.format(match.group(1))} ({why})")
    findings.sort()
    return findings


def check(root):
    src = os.path.join(root, "src")
    platform = os.path.join(src, "platform") + os.sep
    problems = []
    for path in source_scan.source_files(src):
        if path.startswith(platform):
            continue
        relative = os.path.relpath(path, root).replace(os.sep, "/")
        for line, message in check_text(source_scan.read(path)):
            problems.append(f"{relative}:{line}: {message}")
    return problems


def main():
    return source_scan.run_check("check_forbidden_calls", __doc__.split("\n\n")[0], check,
                                 "no system, SDL, Vulkan or FFmpeg calls outside src/platform/",
                                 lambda n: f"{n} forbidden call(s) outside src/platform/")


if __name__ == "__main__":
    sys.exit(main())

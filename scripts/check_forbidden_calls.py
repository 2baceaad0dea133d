#!/usr/bin/env python3
"""Forbidden-call check: outside src/platform/ no code calls the operating
system's file functions, SDL, Vulkan or FFmpeg, or includes their headers. Game
code goes through the interfaces of src/platform/ (files through platform/file).
Threads are made only by the kernel's thread wrapper (kernel/thread.*), clocks
read and sleeps taken only by the kernel's time functions (kernel/timer.*), and
the process ended or the environment read only by app/; src/platform/ may do all.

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


# Words one of which a pattern's match holds: a file without any of them is not
# searched with it. Most patterns name rare words, and most files hold none of
# them; a search costs far more than a look for a word.
_WORDS = {}


def _needs(pattern, *words):
    _WORDS[pattern] = words
    return pattern


def _may_match(pattern, text):
    words = _WORDS.get(pattern)
    return words is None or any(word in text for word in words)


def _calls(names):
    """Calls of the system's functions `names`, by whole name; `::open(` and `std::fopen(` count,
    `x.open(` does not (the caller skips matches after `.` or `->`)."""
    return _needs(re.compile(r"(?<![\w.>$])(?:(?:std)?::\s*)?\b(" + "|".join(names) + r")\s*\("), *names)


# The system's file calls.
FILE_CALLS = ("fopen", "freopen", "fdopen", "fclose", "fread", "fwrite", "fseek", "fseeko", "ftell", "ftello",
              "open", "openat", "creat", "pread", "pread64", "preadv", "pwrite", "pwrite64", "opendir", "fsync",
              "fdatasync", "unlink", "rename", "mkdir", "stat", "lstat", "fstat")
_FILE_CALL = _calls(FILE_CALLS)
# Names too common to forbid bare (a lambda may be called read), but the system's when written ::name(.
GLOBAL_CALLS = ("close", "read", "write", "lseek", "ftruncate", "dup", "dup2", "ioctl", "mmap", "munmap")
_GLOBAL_CALL = _needs(re.compile(r"(?<![\w:>.])::\s*(" + "|".join(GLOBAL_CALLS) + r")\s*\("), *GLOBAL_CALLS)
_MEMBER_BEFORE = re.compile(r"(?:\.|->)\s*(?:(?:std)?::\s*)?$")
_SPACES = re.compile(r"\s+")

RULES = (
    (_needs(re.compile(r"\bstd\s*::\s*(ifstream|ofstream|fstream|filesystem)\b"), "fstream", "filesystem"), "uses std::{0}",
     "files go through platform/file"),
    (_needs(re.compile(r"\b(SDL_\w+)"), "SDL_"), "uses {0}", "SDL is reached through src/platform/"),
    (_needs(re.compile(r"\b(vk[A-Z]\w*|Vk[A-Z]\w*|VK_[A-Z0-9_]+)"), "vk", "Vk", "VK_"), "uses Vulkan's {0}",
     "the GPU is reached through platform/gpu"),
    (_needs(re.compile(r"\b((?:av|avformat|avcodec|avutil|avio|avfilter|swscale|sws|swr)_\w+)"), "av", "sw"),
     "uses FFmpeg's {0}",
     "movies are reached through src/platform/"),
)


# The families that have places of their own besides src/platform/: (family, pattern,
# what, why). A pattern's group 1 names the thing; a match after `.` or `->` is a member.
_THREADS = "threads are made by the kernel's KtThread or platform/thread"
_CLOCKS = "clocks are read through kernel/timer.h or platform/clock"
_SLEEPS = "waits sleep through platform/thread"
_EXIT = "the process ends in app/ or through the kernel's fatal-error report"
_ENVIRONMENT = "app/ reads the environment and passes options down"
FAMILY_RULES = (
    ("threads", _needs(re.compile(r"\b(std\s*::\s*(?:jthread|thread)\b(?!\s*::\s*id\b)|std\s*::\s*async\b)"),
                       "thread", "async"), "uses {0}", _THREADS),
    ("threads", _calls(("pthread_create", "thrd_create")), "calls {0}()", _THREADS),
    ("clocks", _needs(re.compile(r"\b(\w+_clock)\s*::\s*now\b"), "_clock"), "reads std::chrono::{0}", _CLOCKS),
    ("clocks", _calls(("clock_gettime", "gettimeofday", "timespec_get", "ftime")), "calls {0}()", _CLOCKS),
    # `time` is a common accessor name: only the C library's call shapes, time(nullptr) or time(&t).
    ("clocks", _needs(re.compile(r"(?<![\w.>$])(?:(?:std)?::\s*)?\b(time)\s*\(\s*(?:nullptr|NULL|0\s*\)|&)"), "time"),
     "calls {0}()", _CLOCKS),
    ("sleeps", _needs(re.compile(r"\bthis_thread\s*::\s*(sleep_for|sleep_until)\b"), "this_thread"),
     "calls std::this_thread::{0}", _SLEEPS),
    ("sleeps", _calls(("sleep", "usleep", "nanosleep", "clock_nanosleep")), "calls {0}()", _SLEEPS),
    ("exit", _calls(("exit", "_exit", "_Exit", "quick_exit", "abort")), "calls {0}()", _EXIT),
    ("exit", _needs(re.compile(r"\bstd\s*::\s*(terminate)\s*\("), "terminate"), "calls std::{0}()", _EXIT),
    ("environment", _calls(("getenv", "secure_getenv", "setenv", "unsetenv", "putenv")), "calls {0}()",
     _ENVIRONMENT),
)

# Where each family may be used besides src/platform/ (paths relative to src/; a
# trailing slash takes a whole folder).
FAMILY_PLACES = {
    "threads": ("kernel/thread.h", "kernel/thread.cpp"),
    "clocks": ("kernel/timer.h", "kernel/timer.cpp"),
    "sleeps": ("kernel/timer.h", "kernel/timer.cpp"),
    "exit": ("app/",),
    "environment": ("app/",),
}

_FORBIDDEN_HEADER = re.compile(
    r"^(SDL2?/|SDL[_.]|vulkan/|libav\w*/|libsw\w*/|fcntl\.h$|unistd\.h$|dirent\.h$|sys/stat\.h$|sys/mman\.h$|"
    r"filesystem$|fstream$)")


def check_text(text, families=None):
    """(line, message) of every finding in one file's text; of FAMILY_RULES only
    the `families` given (default: all)."""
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

    for match in _FILE_CALL.finditer(blanked) if _may_match(_FILE_CALL, blanked) else ():
        if not _MEMBER_BEFORE.search(blanked[max(0, match.start() - 16):match.start()]):
            add(match.start(1), f"calls {match.group(1)}() (files go through platform/file)")
    for match in _GLOBAL_CALL.finditer(blanked) if _may_match(_GLOBAL_CALL, blanked) else ():
        add(match.start(1), f"calls ::{match.group(1)}() (the system is reached through src/platform/)")
    for pattern, what, why in RULES:
        if not _may_match(pattern, blanked):
            continue
        for match in pattern.finditer(blanked):
            add(match.start(1), f"{what.format(match.group(1))} ({why})")
    for family, pattern, what, why in FAMILY_RULES:
        if (families is not None and family not in families) or not _may_match(pattern, blanked):
            continue
        for match in pattern.finditer(blanked):
            if not _MEMBER_BEFORE.search(blanked[max(0, match.start() - 16):match.start()]):
                name = _SPACES.sub("", match.group(1))
                add(match.start(1), f"{what.format(name)} ({why})")
    findings.sort()
    return findings


def families_for(under_src):
    """The FAMILY_RULES families that apply to a file (path relative to src/)."""
    return {family for family, places in FAMILY_PLACES.items()
            if not any(under_src == place or (place.endswith("/") and under_src.startswith(place))
                       for place in places)}


def check(root):
    src = os.path.join(root, "src")
    problems = []
    for path in source_scan.source_files(src):
        under_src = os.path.relpath(path, src).replace(os.sep, "/")
        if under_src.startswith("platform/"):
            continue
        relative = os.path.relpath(path, root).replace(os.sep, "/")
        for line, message in check_text(source_scan.read(path), families_for(under_src)):
            problems.append(f"{relative}:{line}: {message}")
    return problems


def main():
    return source_scan.run_check("check_forbidden_calls", __doc__.split("\n\n")[0], check,
                                 "no system, SDL, Vulkan or FFmpeg calls outside their places",
                                 lambda n: f"{n} forbidden call(s) outside their places")


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Function-table check: no struct or class in src/ is a table of function
pointers, outside the places whose job is one. Layers meet the layers above
them through typed interfaces with do-nothing defaults, registered at install
(kernel/engine_services.h), never through tables whose null entries silently
do nothing.

  scripts/check_function_tables.py [--root TREE]

A member counts when it is a function pointer, `R (*name)(...)` (an array of
them counts as many), or has the type of an alias of one (`using X = R (*)(...)`
or `typedef R (*X)(...)`, declared anywhere in src/). A struct holding two or
more is a table; one callback beside its data (a posted command and its
payload) is not. Comments and string literals are ignored. Prints one line per
table ("file:line: ...", the line of its first function pointer) and exits 1
when there is any."""

import bisect
import os
import re
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import source_scan  # noqa: E402

# Where tables of functions are the design, relative to src/: the kernel (its
# module hooks), the platform layer, and the story machine's handler table
# (script_vm/ holds the interpreter and the machine's own table; script/ builds the game's).
EXEMPT_FOLDERS = ("kernel/", "platform/", "script_vm/")
EXEMPT_FILES = ("script/wrd_handler_table.h", "script/wrd_handler_table.cpp")
# The GPU command records: a draw command and the pipeline snapshot it keeps
# carry the callback that executes them.
EXEMPT_RECORDS = {"graphics/draw_command.h": ("KtDrawCommand",), "graphics/render_state.h": ("KtRenderPipeline",)}

_ALIAS = re.compile(r"\busing\s+(\w+)\s*=[^;]*\(\s*(?:\w+\s*::\s*)*\*\s*\)\s*\("
                    r"|\btypedef\b[^;]*\(\s*(?:\w+\s*::\s*)*\*\s*(\w+)\s*\)\s*\(")
# `(*name)(`, `(Class::*name)(` and `(*name[4])(`.
_POINTER_MEMBER = re.compile(r"\(\s*(?:\w+\s*::\s*)*\*\s*(?:const\s+)?(\w+)\s*(\[[^\]]*\]\s*)*\)\s*\(")
_NOT_A_MEMBER = re.compile(r"\s*(?:\w+\s*:(?!:)\s*)*(?:typedef|using|friend|template)\b")
_CLASS_HEAD = re.compile(r"\b(?:struct|class|union)\b[^()]*$")
_CLASS_NAME = re.compile(r"\b(?:struct|class|union)\s+(?:alignas\s*\([^)]*\)\s*)?(\w+)")
_DELIMITERS = re.compile(r"[{};]")
_WORD = re.compile(r"\w+")


def function_aliases(texts):
    """Names of the function-pointer aliases declared in the blanked `texts`."""
    names = set()
    for text in texts:
        for match in _ALIAS.finditer(text):
            names.add(match.group(1) or match.group(2))
    return names


def _member(segment, aliases):
    """(offset in segment, pointer count, what) of the function-pointer member
    one class-scope statement declares, or None."""
    if _NOT_A_MEMBER.match(segment):
        return None
    for match in _POINTER_MEMBER.finditer(segment):
        # Only a declarator of the statement's own: `(*f)(` inside a method's
        # parameters is an argument.
        before = segment[:match.start()]
        if before.count("(") == before.count(")"):
            return match.start(), 2 if match.group(2) else 1, match.group(1)
    head = re.split(r"[={]", segment, maxsplit=1)[0]
    if "(" in head:
        return None  # a method
    declarator = head.split("[", 1)[0]
    words = _WORD.findall(declarator)
    for match in _WORD.finditer(declarator):
        if match.group(0) in aliases and match.group(0) != words[-1]:
            return match.start(), 2 if "[" in head else 1, f"{words[-1]} ({match.group(0)})"
    return None


def check_text(blanked, aliases, exempt=()):
    """(line, message) of every table of function pointers in one blanked
    file, outside the structs named in `exempt`."""
    line_starts = [0] + [m.end() for m in re.finditer("\n", blanked)]
    findings = []
    scopes = []  # per open brace: [name, pointers, first offset, first member], or None outside a class
    start = 0
    for match in _DELIMITERS.finditer(blanked):
        segment = blanked[start:match.start()]
        scope = scopes[-1] if scopes else None
        if scope is not None:
            found = _member(segment, aliases)
            if found is not None:
                if scope[1] == 0:
                    scope[2], scope[3] = start + found[0], found[2]
                scope[1] += found[1]
        char = match.group(0)
        if char == "{":
            name = _CLASS_NAME.search(segment) if _CLASS_HEAD.search(segment) else None
            scopes.append([name.group(1) if name else "", 0, 0, ""] if _CLASS_HEAD.search(segment) else None)
        elif char == "}" and scopes:
            scope = scopes.pop()
            if scope is not None and scope[1] >= 2 and scope[0] not in exempt:
                line = bisect.bisect_right(line_starts, scope[2])
                findings.append((line, f"{scope[0] or 'an unnamed struct'} is a table of {scope[1]} function "
                                       f"pointers, from {scope[3]} (give the layer a typed interface with "
                                       f"do-nothing defaults)"))
        start = match.end()
    findings.sort()
    return findings


def check(root):
    src = os.path.join(root, "src")
    blanked = {path: source_scan.blank_code(source_scan.read(path)) for path in source_scan.source_files(src)}
    aliases = function_aliases(blanked.values())
    problems = []
    for path, text in blanked.items():
        relative = os.path.relpath(path, src).replace(os.sep, "/")
        if relative.startswith(EXEMPT_FOLDERS) or relative in EXEMPT_FILES:
            continue
        for line, message in check_text(text, aliases, EXEMPT_RECORDS.get(relative, ())):
            problems.append(f"{os.path.relpath(path, root)}:{line}: {message}")
    return problems


if __name__ == "__main__":
    sys.exit(source_scan.run_check("check_function_tables", __doc__.split("\n")[0], check,
                                   "no tables of function pointers outside their places",
                                   lambda count: f"{count} table(s) of function pointers"))

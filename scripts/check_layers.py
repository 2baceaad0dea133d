#!/usr/bin/env python3
"""Layer check: every folder of src/ includes only headers of its own folder and of
the folders its CMake target depends on (the DEPENDS of q7_add_subsystem, or the
target_link_libraries of a plain library, followed transitively), and a folder
depends only on folders added before it in src/CMakeLists.txt. Byte-order
reads have one home, src/platform/byte_order.h: a number put together by hand
from neighbouring bytes of a buffer (`p[0] | p[1] << 8`, `code[at] << 8 |
code[at + 1]`), or a function that only copies a number out of a byte pointer
with memcpy, is refused anywhere else in src/, tools/, fuzz/ and bench/.

  scripts/check_layers.py [--root TREE]

Prints one line per violation ("file:line: ...") and exits 1 when there is any."""

import os
import re
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import source_scan  # noqa: E402

_CALL = re.compile(
    r"\b(q7_add_subsystem|add_library|add_executable|target_link_libraries|add_subdirectory)\s*\(([^)]*)\)")
_KEYWORDS = {"PUBLIC", "PRIVATE", "INTERFACE", "STATIC", "SHARED", "OBJECT", "DEPENDS"}


def cmake_calls(path):
    """(command, arguments, line) of the commands the check reads, comments dropped."""
    text = re.sub(r"#[^\n]*", "", source_scan.read(path))
    for match in _CALL.finditer(text):
        yield match.group(1), match.group(2).split(), text.count("\n", 0, match.start()) + 1


class Layers:
    def __init__(self, root):
        self.src = os.path.join(root, "src")
        self.folder_targets = {}  # folder (relative to src/, "/" separators) -> its targets
        self.depends = {}         # target -> [(dependency, CMakeLists path, line)]
        self.order = []           # folders in src/CMakeLists.txt's order
        for directory, subfolders, files in os.walk(self.src):
            subfolders.sort()
            if "CMakeLists.txt" in files:
                self._read_cmake(directory)

    def _read_cmake(self, directory):
        path = os.path.join(directory, "CMakeLists.txt")
        folder = os.path.relpath(directory, self.src).replace(os.sep, "/")
        for command, args, line in cmake_calls(path):
            if not args:
                continue
            if command == "add_subdirectory" and folder == ".":
                self.order.append(args[0])
            elif command == "q7_add_subsystem":
                target = "q7_" + args[0].replace("/", "_")
                self.folder_targets.setdefault(folder, set()).add(target)
                deps = args[args.index("DEPENDS") + 1:] if "DEPENDS" in args else []
                self.depends.setdefault(target, []).extend((d, path, line) for d in deps)
            elif command in ("add_library", "add_executable"):
                self.folder_targets.setdefault(folder, set()).add(args[0])
            elif command == "target_link_libraries":
                deps = [d for d in args[1:] if d not in _KEYWORDS]
                self.depends.setdefault(args[0], []).extend((d, path, line) for d in deps)

    def owner(self, path):
        """The folder whose target builds `path` (the nearest one with targets), or None."""
        folder = os.path.relpath(os.path.dirname(path), self.src).replace(os.sep, "/")
        while folder not in self.folder_targets:
            if folder in (".", ""):
                return None
            folder = os.path.dirname(folder) or "."
        return folder

    def target_folder(self, target):
        for folder, targets in self.folder_targets.items():
            if target in targets:
                return folder
        return None

    def allowed(self, folder):
        """The folders `folder` may include: itself and what its targets reach."""
        seen = set()
        stack = list(self.folder_targets.get(folder, ()))
        while stack:
            target = stack.pop()
            if target in seen:
                continue
            seen.add(target)
            stack.extend(d for d, _, _ in self.depends.get(target, ()))
        reached = {self.target_folder(t) for t in seen}
        reached.discard(None)
        return reached | {folder}

    def direct(self, folder):
        """Our folders that `folder` names as dependencies, with where it says so."""
        result = []
        for target in sorted(self.folder_targets.get(folder, ())):
            for dep, path, line in self.depends.get(target, ()):
                dep_folder = self.target_folder(dep)
                if dep_folder is not None and dep_folder != folder:
                    result.append((dep_folder, dep, path, line))
        return result


BYTE_ORDER_HOME = "src/platform/byte_order.h"
BYTE_ORDER_FOLDERS = ("src", "tools", "fuzz", "bench")

_SUBSCRIPT = r"(?P<base>[A-Za-z_]\w*(?:(?:\.|->)[A-Za-z_]\w*)*)\s*\[(?P<index>[^\[\]]*)\]"
_BYTE_SHIFTED_BY_8 = re.compile(_SUBSCRIPT + r"\s*\)*\s*<<\s*8\b")
_BYTE = re.compile(_SUBSCRIPT + r"(?P<after>\s*\)*\s*(?:<<)?)")
_BYTE_POINTER_PARAMETER = re.compile(r"\bconst\s+(?:uint8_t|unsigned\s+char|std::byte)\s*\*\s*(\w+)")
_FUNCTION = re.compile(r"\b\w+\s*\(([^()]*)\)\s*(?:const\s*)?\{")
_MEMCPY_LOAD = re.compile(
    r"\s*(?:std::)?(?:u?int(?:8|16|32|64)_t|int|unsigned|short|long|float|double|char16_t|char32_t|[A-Z])\s+(\w+)(?:\s*\{\s*\}|\s*=\s*0u?)?\s*;\s*(?:if\s*\([^;{}]*\)\s*)?(?:std::)?memcpy\s*\("
    r"\s*&\1\s*,\s*(\w+)\b[^;]*;\s*return\b[^;]*\b\1\b[^;]*;\s*")


def _split_index(index):
    """An index as (the part with names, the constant added): "at + 1" -> ("at", 1)."""
    index = " ".join(index.split())
    match = re.fullmatch(r"(.+?)\s*([+-])\s*(\d+)", index)
    if match:
        return match.group(1), int(match.group(3)) * (1 if match.group(2) == "+" else -1)
    if re.fullmatch(r"\d+", index):
        return "", int(index)
    return index, 0


def _shifted_byte_reads(code):
    """Lines where a statement ORs a byte shifted by 8 with its unshifted neighbour."""
    lines = []
    start = 0
    for end in re.finditer(r"[;{}]", code):
        statement = code[start:end.start()]
        if "<<" in statement:
            plain = [(m.group("base"), _split_index(m.group("index")))
                     for m in _BYTE.finditer(statement) if "<<" not in m.group("after")]
            for shifted in _BYTE_SHIFTED_BY_8.finditer(statement):
                base = shifted.group("base")
                names, offset = _split_index(shifted.group("index"))
                if (base, (names, offset - 1)) in plain or (base, (names, offset + 1)) in plain:
                    lines.append(code.count("\n", 0, start + shifted.start()) + 1)
                    break
        start = end.end()
    return lines


def _body(code, open_brace):
    """The text between the brace at `open_brace` and its match, or None."""
    depth = 0
    for i in range(open_brace, len(code)):
        if code[i] == "{":
            depth += 1
        elif code[i] == "}":
            depth -= 1
            if depth == 0:
                return code[open_brace + 1:i]
    return None


def _memcpy_loads(code):
    """Lines of functions whose whole body copies a number out of a byte-pointer parameter."""
    lines = []
    for function in _FUNCTION.finditer(code):
        parameters = set(_BYTE_POINTER_PARAMETER.findall(function.group(1)))
        if not parameters:
            continue
        body = _body(code, function.end() - 1)
        match = _MEMCPY_LOAD.fullmatch(body) if body is not None else None
        if match and match.group(2) in parameters:
            lines.append(code.count("\n", 0, function.start()) + 1)
    return lines


def byte_order_problems(root):
    """Byte-order reads made outside their home, as "file:line: ..." lines."""
    problems = []
    for folder in BYTE_ORDER_FOLDERS:
        for path in source_scan.source_files(os.path.join(root, folder)):
            relative = os.path.relpath(path, root).replace(os.sep, "/")
            if relative == BYTE_ORDER_HOME:
                continue
            code = source_scan.blank_code(source_scan.read(path))
            for line in _shifted_byte_reads(code):
                problems.append(f"{relative}:{line}: puts a number together from bytes by hand; read it with "
                                f"{BYTE_ORDER_HOME}'s loads (ReadLe16, ReadBe32, ...)")
            for line in _memcpy_loads(code):
                problems.append(f"{relative}:{line}: a byte-order reader of its own (memcpy from a byte pointer); "
                                f"use {BYTE_ORDER_HOME}'s loads (ReadLe32, ReadLe<T>, ...)")
    return problems


def check(root):
    layers = Layers(root)
    problems = []
    relative = lambda p: os.path.relpath(p, root).replace(os.sep, "/")  # noqa: E731

    # Build order: dependencies come first.
    position = {folder: i for i, folder in enumerate(layers.order)}
    for folder in sorted(layers.folder_targets):
        if folder not in position:
            continue
        for dep_folder, dep, path, line in layers.direct(folder):
            if dep_folder in position and position[dep_folder] > position[folder]:
                problems.append(f"{relative(path)}:{line}: {folder} depends on {dep}, but src/{dep_folder} "
                                f"is added after src/{folder} in src/CMakeLists.txt")

    # Includes follow the dependencies.
    allowed_cache = {}
    for path in source_scan.source_files(layers.src):
        folder = layers.owner(path)
        if folder is None:
            continue
        if folder not in allowed_cache:
            allowed_cache[folder] = layers.allowed(folder)
        allowed = allowed_cache[folder]
        text = source_scan.read(path)
        for line, include, quoted in source_scan.includes(text, source_scan.blank_code(text)):
            beside = os.path.join(os.path.dirname(path), include)
            under_src = os.path.join(layers.src, include)
            if quoted and os.path.isfile(beside):
                target = beside
            elif os.path.isfile(under_src):
                target = under_src
            else:
                continue  # a system or generated header
            target_folder = layers.owner(target)
            if target_folder is None or target_folder in allowed:
                continue
            reach = sorted(allowed - {folder})
            problems.append(f"{relative(path)}:{line}: includes {include}, but src/{folder} does not depend on "
                            f"src/{target_folder} (it depends on: {', '.join(reach) if reach else 'nothing'})")
    return problems + byte_order_problems(root)


def main():
    return source_scan.run_check("check_layers", __doc__.split("\n\n")[0], check,
                                 "every include follows the folder dependencies and byte-order reads stay in their home",
                                 lambda n: f"{n} layer violation(s)")


if __name__ == "__main__":
    sys.exit(main())

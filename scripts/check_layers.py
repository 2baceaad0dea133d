#!/usr/bin/env python3
"""Layer check: every folder of src/ includes only headers of its own folder and of
the folders its CMake target depends on (the DEPENDS of q7_add_subsystem, or the
target_link_libraries of a plain library, followed transitively), and a folder
depends only on folders added before it in src/CMakeLists.txt.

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
    return problems


def main():
    return source_scan.run_check("check_layers", __doc__.split("\n\n")[0], check,
                                 "every include follows the folder dependencies",
                                 lambda n: f"{n} layer violation(s)")


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""README check: every folder of src/ with a CMake target has a README.md whose
"**Uses:**" paragraph names, as backticked folder names, exactly the src folders
its target names directly (the DEPENDS of q7_add_subsystem, or the
target_link_libraries of a plain library). System libraries are no folders, and
prose around the names is free ("and what they use"), but it names no other folder.

  scripts/check_readme_uses.py [--root TREE]

Prints one line per finding ("file:line: ...") and exits 1 when there is any."""

import os
import re
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_layers  # noqa: E402
import source_scan  # noqa: E402

_USES = re.compile(r"^\s*\*\*Uses:\*\*")
_NAME = re.compile(r"`([^`\s]+)`")


def uses_paragraph(text):
    """(line number, text) of the paragraph that starts with **Uses:**, or None."""
    lines = text.split("\n")
    for number, line in enumerate(lines, 1):
        if _USES.match(line):
            paragraph = [line]
            for following in lines[number:]:
                if not following.strip():
                    break
                paragraph.append(following)
            return number, "\n".join(paragraph)
    return None


def _names(folders):
    return ", ".join(f"`{folder}`" for folder in sorted(folders))


def check(root):
    layers = check_layers.Layers(root)
    problems = []
    for folder in sorted(layers.folder_targets):
        readme = os.path.join(layers.src, folder, "README.md")
        shown = f"src/{folder}/README.md"
        if not os.path.isfile(readme):
            problems.append(f"{shown}: missing (src/{folder} has a CMake target)")
            continue
        found = uses_paragraph(source_scan.read(readme))
        if found is None:
            problems.append(f"{shown}: no **Uses:** paragraph")
            continue
        line, paragraph = found
        named = {name for name in _NAME.findall(paragraph) if name in layers.folder_targets}
        direct = {dep_folder for dep_folder, _, _, _ in layers.direct(folder)}
        if named - direct:
            problems.append(f"{shown}:{line}: **Uses:** names {_names(named - direct)}, which the target of "
                            f"src/{folder} does not name")
        if direct - named:
            problems.append(f"{shown}:{line}: **Uses:** misses {_names(direct - named)}, which the target of "
                            f"src/{folder} names")
    return problems


def main():
    return source_scan.run_check("check_readme_uses", __doc__.split("\n\n")[0], check,
                                 "every README's Uses line names its target's folders",
                                 lambda n: f"{n} README finding(s)")


if __name__ == "__main__":
    sys.exit(main())

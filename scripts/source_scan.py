"""Shared by the source checks: the C++ files of a tree, with comments and the
contents of string and character literals blanked out (columns and line numbers
kept), so that the checks see code only."""

import os
import re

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


_RAW_PREFIX = re.compile(r"(?:u8|[uUL])?R$")


def blank_code(text):
    """`text` with comments and literal contents replaced by spaces (newlines kept)."""
    out = []
    i = 0
    n = len(text)

    def blank(segment):
        return "".join("\n" if c == "\n" else " " for c in segment)

    while i < n:
        c = text[i]
        if c == "/" and text.startswith("//", i):
            end = text.find("\n", i)
            end = n if end < 0 else end
            out.append(blank(text[i:end]))
            i = end
        elif c == "/" and text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append(blank(text[i:end]))
            i = end
        elif c.isalpha() or c == "_":
            # An identifier; a raw string when it is a raw prefix right before a quote.
            j = i
            while j < n and (text[j].isalnum() or text[j] == "_"):
                j += 1
            word = text[i:j]
            out.append(word)
            i = j
            if i < n and text[i] == '"' and _RAW_PREFIX.search(word):
                open_paren = text.find("(", i)
                delimiter = text[i + 1:open_paren] if open_paren >= 0 else ""
                close = text.find(")" + delimiter + '"', open_paren) if open_paren >= 0 else -1
                if close < 0:
                    out.append(blank(text[i:]))
                    i = n
                else:
                    end = close + len(delimiter) + 2  # just after the closing quote
                    out.append('"' + blank(text[i + 1:end - 1]) + '"')
                    i = end
        elif c.isdigit():
            # A number, digit separators (1'000) included.
            j = i + 1
            while j < n and (text[j].isalnum() or text[j] in "_.'" or
                             (text[j] in "+-" and text[j - 1] in "eEpP")):
                j += 1
            out.append(text[i:j])
            i = j
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            j = min(j, n)
            out.append(c + blank(text[i + 1:j]) + (c if j < n and text[j] == c else ""))
            i = j + 1 if j < n and text[j] == c else j
        else:
            out.append(c)
            i += 1
    return "".join(out)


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

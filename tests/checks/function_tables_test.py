#!/usr/bin/env python3
"""Tests of scripts/check_function_tables.py: tables of function pointers
planted in a small tree of its own are reported with the file and line, the
places whose job is one pass, and so does this checkout."""

import os
import shutil
import subprocess
import sys
import tempfile
import textwrap
import unittest

sys.dont_write_bytecode = True
CHECKOUT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
SCRIPT = os.path.join(CHECKOUT, "scripts", "check_function_tables.py")
sys.path.insert(0, os.path.dirname(SCRIPT))
import check_function_tables  # noqa: E402
import source_scan  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from checks_test import write_tree  # noqa: E402  (the other checks' tests plant their trees the same way)

# A hook table as the layers used to have them, and the same seam done right.
TABLE = """\
    #pragma once
    using ModeRunner = void (*)();

    // Null entries do nothing.
    struct Hooks {
      ModeRunner runners[4] = {};
      bool (*stopping)() = nullptr;
    };
    """
INTERFACE = """\
    #pragma once
    class IModes {
     public:
      virtual ~IModes() = default;
      virtual bool RunMode(int mode) { return false; }
      // A callback is a parameter here, not a member.
      void Each(void (*visit)(int mode), int count);
    };
    struct Command {
      void (*function)(void* payload);  // one callback beside its payload is no table
      unsigned size;
    };
    """


def run(root):
    result = subprocess.run([sys.executable, "-B", SCRIPT, "--root", root], capture_output=True, text=True,
                            check=False)
    return result.returncode, result.stdout.splitlines()


def tables(code):
    """The findings of one file's code, with the aliases it declares."""
    blanked = source_scan.blank_code(textwrap.dedent(code))
    return check_function_tables.check_text(blanked, check_function_tables.function_aliases([blanked]))


class FunctionTableCheckTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="q7_tables_")
        self.addCleanup(shutil.rmtree, self.root)

    def test_a_planted_table_is_refused_with_file_and_line(self):
        write_tree(self.root, {"src/shell/mode_hooks.h": TABLE, "src/shell/modes.h": INTERFACE})
        code, lines = run(self.root)
        self.assertEqual(code, 1)
        self.assertEqual(len(lines), 1, lines)
        self.assertTrue(lines[0].startswith("src/shell/mode_hooks.h:6: Hooks is a table of 3 function pointers"),
                        lines[0])

    def test_the_places_whose_job_is_a_table_pass(self):
        exempt = ["src/kernel/module.h", "src/platform/gpu/gpu_commands.h", "src/script_vm/wrd_handlers.h",
                  "src/script/wrd_handler_table.h", "src/script/wrd_handler_table.cpp"]
        write_tree(self.root, {name: TABLE for name in exempt})
        write_tree(self.root, {"src/shell/modes.h": INTERFACE})
        self.assertEqual(run(self.root), (0, ["check_function_tables: no tables of function pointers outside "
                                              "their places"]))

    def test_no_file_is_allowed_a_table_by_name(self):
        # Outside the places above, a table is refused wherever it is.
        write_tree(self.root, {"src/formats/utf_table.h": TABLE, "src/files/file_system_glue.h": TABLE})
        code, lines = run(self.root)
        self.assertEqual(code, 1)
        self.assertEqual(sorted(line.split(":")[0] for line in lines),
                         ["src/files/file_system_glue.h", "src/formats/utf_table.h"], lines)

    def test_what_counts_as_a_table(self):
        cases = [
            ("two pointers", "struct A { int (*f)(int); void (*g)(); };", 1),
            ("an array", "struct A { void (*table[8])(int); };", 1),
            ("a typedef'd array", "typedef int (*Fn)(int);\nclass A { Fn fns[2]; };", 1),
            ("member pointers", "struct A { void (A::*f)(); void (A::*g)(); };", 1),
            ("nested in a class", "class A { struct B { Fn f; Fn g; }; };\nusing Fn = void (*)();", 1),
            ("one callback", "struct A { void (*f)(void* p); void* p; };", 0),
            ("methods taking callbacks", "struct A { void F(void (*f)()); void G(int (*g)(int)); };", 0),
            ("a method returning an alias", "using Fn = void (*)();\nstruct A { Fn Get() const; Fn Set(Fn f); };",
             0),
            ("pointers in a function body", "void F() { void (*f)() = nullptr; void (*g)() = f; }", 0),
            ("a comment and a string", "struct A { // void (*f)(); void (*g)();\n const char* s = \"(*f)()\"; };",
             0),
        ]
        for name, code, count in cases:
            with self.subTest(name):
                self.assertEqual(len(tables(code)), count, tables(code))

    def test_this_checkout_passes(self):
        self.assertEqual(check_function_tables.check(CHECKOUT), [])


if __name__ == "__main__":
    unittest.main()

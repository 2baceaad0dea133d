#!/usr/bin/env python3
"""Tests of the source checks in scripts/: each plants violations in a small tree
of its own (or in a copy of this checkout's src/) and expects them reported with
the file and line, and passes clean trees."""

import os
import shutil
import subprocess
import sys
import tempfile
import textwrap
import unittest

sys.dont_write_bytecode = True
CHECKOUT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
SCRIPTS = os.path.join(CHECKOUT, "scripts")
sys.path.insert(0, SCRIPTS)
import check_forbidden_calls  # noqa: E402
import check_layers  # noqa: E402


def write_tree(root, files):
    for name, text in files.items():
        path = os.path.join(root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(textwrap.dedent(text))


def run(script, root):
    result = subprocess.run([sys.executable, "-B", os.path.join(SCRIPTS, script), "--root", root],
                            capture_output=True, text=True, check=False)
    return result.returncode, result.stdout.splitlines()


# platform <- kernel (with kernel/debug) <- graphics; app links graphics.
LAYERED_TREE = {
    "src/CMakeLists.txt": """\
        add_subdirectory(platform)
        add_subdirectory(kernel)
        add_subdirectory(graphics)
        add_subdirectory(app)
        """,
    "src/platform/CMakeLists.txt": "q7_add_subsystem(platform DEPENDS SDL2::SDL2 Threads::Threads)\n",
    "src/kernel/CMakeLists.txt": """\
        q7_add_subsystem(kernel DEPENDS q7_platform)
        # target_link_libraries(q7_kernel PUBLIC q7_graphics)   (a comment: not a dependency)
        """,
    "src/graphics/CMakeLists.txt": "q7_add_subsystem(graphics\n  DEPENDS q7_kernel)\n",
    "src/app/CMakeLists.txt": """\
        add_library(q7_app STATIC game.cpp)
        target_link_libraries(q7_app PUBLIC q7_graphics)
        """,
    "src/platform/file.h": "#pragma once\n",
    "src/kernel/heap.h": '#pragma once\n#include "platform/file.h"\n',
    "src/kernel/local.h": "#pragma once\n",
    "src/kernel/heap.cpp": '#include "kernel/heap.h"\n#include "local.h"\n#include <vector>\n',
    "src/kernel/debug/menu.cpp": '#include "kernel/heap.h"\n// #include "graphics/hash.h"\n',
    "src/graphics/hash.h": '#pragma once\n#include "platform/file.h"  // reached through the kernel\n',
    "src/app/game.cpp": '#include "graphics/hash.h"\n#include "kernel/heap.h"\n#include "platform/file.h"\n',
}


class LayerCheckTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="q7_layers_")
        self.addCleanup(shutil.rmtree, self.root)
        write_tree(self.root, LAYERED_TREE)

    def test_a_clean_tree_passes(self):
        self.assertEqual(run("check_layers.py", self.root),
                         (0, ["check_layers: every include follows the folder dependencies"]))

    def test_upward_includes_are_reported_with_file_and_line(self):
        write_tree(self.root, {
            "src/kernel/debug/menu.cpp": '#include "kernel/heap.h"\n\n#include "graphics/hash.h"\n',
            "src/platform/window.cpp": '#include <vector>\n#include "kernel/heap.h"\n',
            "src/graphics/draw.cpp": '#include "app/../app/game.h"\n#include <app/game.h>\n',
            "src/app/game.h": "#pragma once\n",
        })
        code, lines = run("check_layers.py", self.root)
        self.assertEqual(code, 1)
        self.assertEqual(lines, [
            "src/graphics/draw.cpp:1: includes app/../app/game.h, but src/graphics does not depend on src/app "
            "(it depends on: kernel, platform)",
            "src/graphics/draw.cpp:2: includes app/game.h, but src/graphics does not depend on src/app "
            "(it depends on: kernel, platform)",
            "src/kernel/debug/menu.cpp:3: includes graphics/hash.h, but src/kernel does not depend on src/graphics "
            "(it depends on: platform)",
            "src/platform/window.cpp:2: includes kernel/heap.h, but src/platform does not depend on src/kernel "
            "(it depends on: nothing)",
        ])

    def test_a_dependency_on_a_later_folder_is_reported(self):
        write_tree(self.root,
                   {"src/kernel/CMakeLists.txt": "q7_add_subsystem(kernel DEPENDS q7_platform q7_graphics)\n"})
        self.assertEqual(check_layers.check(self.root), [
            "src/kernel/CMakeLists.txt:1: kernel depends on q7_graphics, but src/graphics is added after src/kernel "
            "in src/CMakeLists.txt"])

    def test_a_planted_include_in_a_copy_of_this_checkout_is_caught(self):
        copy = os.path.join(self.root, "copy")
        shutil.copytree(os.path.join(CHECKOUT, "src"), os.path.join(copy, "src"))
        self.assertEqual(check_layers.check(copy), [])
        target = os.path.join(copy, "src", "formats", "crilayla.cpp")
        with open(target, encoding="utf-8") as f:
            count = f.read().count("\n")
        with open(target, "a", encoding="utf-8") as f:
            f.write('#include "files/file_server.h"\n')
        lines = check_layers.check(copy)
        self.assertEqual(len(lines), 1, lines)
        self.assertTrue(lines[0].startswith(f"src/formats/crilayla.cpp:{count + 1}: includes files/file_server.h, "
                                            "but src/formats does not depend on src/files"), lines[0])


class ForbiddenCallCheckTest(unittest.TestCase):
    def test_forbidden_calls_and_headers_are_found(self):
        cases = [
            ("FILE* f = fopen(path, \"rb\");", "calls fopen()"),
            ("auto* f = std::fopen(path, \"rb\");", "calls fopen()"),
            ("int fd = ::open(path, O_RDONLY);", "calls open()"),
            ("got = pread (fd, p, n, at);", "calls pread()"),
            ("::close(fd);", "calls ::close()"),
            ("std::ifstream in(path);", "uses std::ifstream"),
            ("namespace fs = std::filesystem;", "uses std::filesystem"),
            ("SDL_Init(flags);", "uses SDL_Init"),
            ("vkCreateInstance(&info, nullptr, &instance);", "uses Vulkan's vkCreateInstance"),
            ("VkInstance instance;", "uses Vulkan's VkInstance"),
            ("AVFrame* frame = av_frame_alloc();", "uses FFmpeg's av_frame_alloc"),
            ("avformat_open_input(&context, path, nullptr, nullptr);", "uses FFmpeg's avformat_open_input"),
            ("sws_scale(context, in, pitch, 0, h, out, out_pitch);", "uses FFmpeg's sws_scale"),
            ("#include <SDL2/SDL.h>", "includes <SDL2/SDL.h>"),
            ("#include \"SDL.h\"", "includes \"SDL.h\""),
            ("#include <vulkan/vulkan.h>", "includes <vulkan/vulkan.h>"),
            ("#  include <libavcodec/avcodec.h>", "includes <libavcodec/avcodec.h>"),
            ("#include <fcntl.h>", "includes <fcntl.h>"),
        ]
        for code, expected in cases:
            with self.subTest(code=code):
                findings = check_forbidden_calls.check_text("int x;\n" + code + "\n")
                self.assertEqual(len(findings), 1, findings)
                self.assertEqual(findings[0][0], 2)
                self.assertTrue(findings[0][1].startswith(expected), findings[0][1])

    def test_names_that_only_look_alike_pass(self):
        clean = [
            "if (archive.Open(path)) return;",
            "CriFsBinderOpen(binder, path);",
            "bool ok = file->IsOpen();",
            "void* file = io.open(io.user, binder, path, &size);",
            "handle->open(path);",
            "void* (*open)(void* user, const char* path) = nullptr;",
            "const size_t open = type.rfind('[');",
            "view = type.substr(open + 1, 2);",
            "Reopen(path); fopen_count = 0; my_fopen(path);",
            "if (read(10)) items = 1;  // a lambda named read",
            "int savings_total = average_level + avg_x + kvkFoo + mySDL_value;",
            "// fopen(path) and SDL_Init() in a comment",
            "/* ::open(path) over\n   two lines, vkCreateInstance */",
            "const char* text = \"fopen(path) SDL_Init av_free\";",
            "const char* raw = R\"x(open(\"a\") )\" vkQueueSubmit)x\";",
            "char c = '\\''; const int n = 1'000; fread_count = n;",
            "// #include <SDL2/SDL.h>",
            "#include \"platform/window.h\"",
        ]
        for code in clean:
            with self.subTest(code=code):
                self.assertEqual(check_forbidden_calls.check_text(code + "\n"), [])

    def test_a_tree_reports_file_and_line_and_spares_the_platform_folder(self):
        root = tempfile.mkdtemp(prefix="q7_forbidden_")
        self.addCleanup(shutil.rmtree, root)
        write_tree(root, {
            "src/platform/file_posix.cpp": "#include <fcntl.h>\nint fd = ::open(path, O_RDONLY);\n",
            "src/files/loader.cpp": "#include \"platform/file.h\"\n\nstd::FILE* f = std::fopen(path, \"rb\");\n",
        })
        code, lines = run("check_forbidden_calls.py", root)
        self.assertEqual(code, 1)
        self.assertEqual(lines, ["src/files/loader.cpp:3: calls fopen() (files go through platform/file)"])
        os.remove(os.path.join(root, "src/files/loader.cpp"))
        self.assertEqual(check_forbidden_calls.check(root), [])


if __name__ == "__main__":
    unittest.main()

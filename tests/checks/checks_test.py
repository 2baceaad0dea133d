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
import check_readme_uses  # noqa: E402
import check_test_chunks  # noqa: E402


def write_tree(root, files):
    for name, text in files.items():
        path = os.path.join(root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(textwrap.dedent(text))


def temp_tree(test, prefix, *trees):
    """A new folder, removed after `test`, holding the files of `trees`."""
    root = tempfile.mkdtemp(prefix=prefix)
    test.addCleanup(shutil.rmtree, root)
    for files in trees:
        write_tree(root, files)
    return root


def copy_of_checkout(root):
    """A copy of this checkout's src/ under `root`: the tree for planting in."""
    copy = os.path.join(root, "copy")
    shutil.copytree(os.path.join(CHECKOUT, "src"), os.path.join(copy, "src"))
    return copy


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
        self.root = temp_tree(self, "q7_layers_", LAYERED_TREE)

    def test_a_clean_tree_passes(self):
        self.assertEqual(run("check_layers.py", self.root),
                         (0, ["check_layers: every include follows the folder dependencies and byte-order reads stay in "
                              "their home"]))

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
        copy = copy_of_checkout(self.root)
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


# Byte readers planted around LAYERED_TREE, and look-alikes that read no bytes.
BYTE_READERS = {
    "src/platform/byte_order.h": "inline uint16_t ReadLe16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }\n",
    "src/kernel/heap.cpp": """\
        // return p[0] | p[1] << 8;   (a comment)
        uint32_t U32At(const uint8_t* p) {
          return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        }
        uint32_t Key(const uint16_t* row) { return uint32_t(row[0]) << 16 | row[1]; }
        uint32_t Pack(const uint8_t* from, const uint8_t* to) {
          return uint32_t(from[0]) | uint32_t(to[0]) << 8 | uint32_t(from[1]) << 16 | uint32_t(to[1]) << 24;
        }
        """,
    "src/graphics/hash.h": """\
        #pragma once
        template <typename T>
        T Get(const uint8_t* p) {
          T value;
          std::memcpy(&value, p, sizeof(T));
          return value;
        }
        Record Load(const uint8_t* p) {
          Record record;
          std::memcpy(&record, p, sizeof(record));
          return record;
        }
        """,
    "tools/q7tool/dump.cpp": "void Walk(const Ring& ring, uint32_t i) {\n"
                             "  Use(ring.buffer[2 * i] | ring.buffer[2 * i + 1] << 8);\n}\n",
    "fuzz/code_fuzz.cpp": "uint16_t Word(const uint8_t* code, uint32_t at) { return code[at] << 8 | code[at + 1]; }\n",
    "tests/kernel/heap_test.cpp": "uint16_t Word(const uint8_t* p) { return p[0] | p[1] << 8; }\n",
}


class ByteOrderCheckTest(unittest.TestCase):
    def test_byte_readers_outside_platform_are_named(self):
        root = temp_tree(self, "q7_bytes_", LAYERED_TREE, BYTE_READERS)
        code, lines = run("check_layers.py", root)
        self.assertEqual(code, 1)
        self.assertEqual([line.split(": ")[0] for line in lines], [
            "src/graphics/hash.h:3",
            "src/kernel/heap.cpp:3",
            "tools/q7tool/dump.cpp:2",
            "fuzz/code_fuzz.cpp:1",
        ], lines)
        self.assertIn("a byte-order reader of its own (memcpy from a byte pointer); use "
                      "src/platform/byte_order.h's loads", lines[0])
        self.assertIn("puts a number together from bytes by hand; read it with src/platform/byte_order.h's loads",
                      lines[1])

    def test_a_reader_planted_in_a_copy_of_this_checkout_is_caught(self):
        root = temp_tree(self, "q7_bytes_")
        copy = copy_of_checkout(root)
        self.assertEqual(check_layers.byte_order_problems(copy), [])
        target = os.path.join(copy, "src", "formats", "debate_file.cpp")
        with open(target, encoding="utf-8") as f:
            count = f.read().count("\n")
        with open(target, "a", encoding="utf-8") as f:
            f.write("uint16_t U16At(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }\n")
        lines = check_layers.check(copy)
        self.assertEqual(len(lines), 1, lines)
        self.assertTrue(lines[0].startswith(f"src/formats/debate_file.cpp:{count + 1}: puts a number together"),
                        lines[0])


# READMEs of LAYERED_TREE's folders whose Uses lines match their targets.
LAYERED_READMES = {
    "src/platform/README.md": "# platform\n\n**Uses:** no game folder; SDL2 and threads.\n",
    # The paragraph ends at the blank line: `graphics` below it is no use.
    "src/kernel/README.md": "# kernel\n\nEngine.\n\n**Uses:** `platform` (threads,\nclocks).\n\n## Names\n`graphics`\n",
    "src/graphics/README.md": "# graphics\n\n**Uses:** `kernel` and what it uses.\n",
    "src/app/README.md": "# app\n\n  **Uses:** `graphics` (and through it `kernel/heap.h`; never the writers).\n",
}


class ReadmeUsesCheckTest(unittest.TestCase):
    def setUp(self):
        self.root = temp_tree(self, "q7_readmes_", LAYERED_TREE, LAYERED_READMES)

    def test_a_clean_tree_passes(self):
        self.assertEqual(run("check_readme_uses.py", self.root),
                         (0, ["check_readme_uses: every README's Uses line names its target's folders"]))

    def test_missing_readmes_lines_and_names_are_reported(self):
        os.remove(os.path.join(self.root, "src/platform/README.md"))
        write_tree(self.root, {
            # A folder it reaches only through the kernel, named in the paragraph's prose.
            "src/graphics/README.md": "# graphics\n\n**Uses:** `kernel` and through it\n`platform`.\n",
            # No dependency named, and one that is not there.
            "src/kernel/README.md": "# kernel\n\n\n**Uses:** `graphics`.\n",
            "src/app/README.md": "# app\n\nUses: `graphics`.\n",
        })
        code, lines = run("check_readme_uses.py", self.root)
        self.assertEqual(code, 1)
        self.assertEqual(lines, [
            "src/app/README.md: no **Uses:** paragraph",
            "src/graphics/README.md:3: **Uses:** names `platform`, which the target of src/graphics does not name",
            "src/kernel/README.md:4: **Uses:** names `graphics`, which the target of src/kernel does not name",
            "src/kernel/README.md:4: **Uses:** misses `platform`, which the target of src/kernel names",
            "src/platform/README.md: missing (src/platform has a CMake target)",
        ])

    def test_this_checkout_with_a_planted_mismatch_is_caught(self):
        copy = copy_of_checkout(self.root)
        self.assertEqual(check_readme_uses.check(copy), [])
        cmake = os.path.join(copy, "src", "formats", "CMakeLists.txt")
        with open(cmake, encoding="utf-8") as f:
            text = f.read()
        with open(cmake, "w", encoding="utf-8") as f:
            f.write(text.replace("DEPENDS q7_kernel", "DEPENDS q7_kernel q7_platform", 1))
        lines = check_readme_uses.check(copy)
        self.assertEqual(len(lines), 1, lines)
        self.assertRegex(lines[0], r"^src/formats/README\.md:\d+: \*\*Uses:\*\* misses `platform`, which the target "
                                   r"of src/formats names$")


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
            ("std::thread worker(&Run);", "uses std::thread"),
            ("auto t = std :: jthread([] {});", "uses std::jthread"),
            ("auto f = std::async(std::launch::async, Run);", "uses std::async"),
            ("pthread_create(&id, nullptr, &Run, nullptr);", "calls pthread_create()"),
            ("auto t0 = std::chrono::steady_clock::now();", "reads std::chrono::steady_clock"),
            ("const auto now = system_clock::now();", "reads std::chrono::system_clock"),
            ("clock_gettime(CLOCK_MONOTONIC, &ts);", "calls clock_gettime()"),
            ("gettimeofday(&tv, nullptr);", "calls gettimeofday()"),
            ("const time_t seed = std::time(nullptr);", "calls time()"),
            ("srand(time(0));", "calls time()"),
            ("std::this_thread::sleep_for(std::chrono::milliseconds(1));", "calls std::this_thread::sleep_for"),
            ("std::this_thread::sleep_until(deadline);", "calls std::this_thread::sleep_until"),
            ("usleep(100);", "calls usleep()"),
            ("::nanosleep(&ts, nullptr);", "calls nanosleep()"),
            ("sleep(1);", "calls sleep()"),
            ("exit(1);", "calls exit()"),
            ("std::exit(EXIT_FAILURE);", "calls exit()"),
            ("_exit(2);", "calls _exit()"),
            ("std::quick_exit(0);", "calls quick_exit()"),
            ("std::abort();", "calls abort()"),
            ("std::terminate();", "calls std::terminate()"),
            ("const char* home = getenv(\"HOME\");", "calls getenv()"),
            ("const char* home = std::getenv(\"HOME\");", "calls getenv()"),
            ("const char* home = secure_getenv(\"HOME\");", "calls secure_getenv()"),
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
            "std::atomic<std::thread::id> owner; owner = std::this_thread::get_id();",
            "KtThread thread(\"loader\", kKtThreadHookMain, nullptr); worker.thread = 0;",
            "const uint64_t now = GetTimeMicroseconds(); timer.now(); frame_clock = 1;",
            "int32_t time() const { return time_; } uint32_t lifetime(int x); x.time(nullptr);",
            "platform::SleepMilliseconds(1); task->sleep(2); Sleep(3); sleep_count = 0;",
            "std::atexit(Teardown); job->abort(); Exit(); on_exit = 1; request.exit(0);",
            "const char* value = environment(\"HOME\"); options.getenv(\"X\"); GetEnv(name);",
        ]
        for code in clean:
            with self.subTest(code=code):
                self.assertEqual(check_forbidden_calls.check_text(code + "\n"), [])

    def test_each_family_is_reported_outside_its_places_and_spared_in_them(self):
        planted = {
            "threads": "std::thread worker(&Run);\n",
            "clocks": "const auto now = std::chrono::steady_clock::now();\n",
            "sleeps": "std::this_thread::sleep_for(std::chrono::milliseconds(1));\n",
            "exit": "std::exit(1);\n",
            "environment": "const char* home = std::getenv(\"HOME\");\n",
        }
        files = {f"src/sound/{family}.cpp": "#include <cstdlib>\n" + code for family, code in planted.items()}
        # The places of each family, and src/platform/ for all of them.
        places = {"threads": ["src/kernel/thread.cpp", "src/kernel/thread.h"],
                  "clocks": ["src/kernel/timer.cpp", "src/kernel/timer.h"],
                  "sleeps": ["src/kernel/timer.cpp"],
                  "exit": ["src/app/main.cpp", "src/app/start/options.cpp"],
                  "environment": ["src/app/main.cpp"]}
        for family, code in planted.items():
            for place in places[family] + [f"src/platform/{family}.cpp"]:
                files[place] = files.get(place, "") + code
        root = temp_tree(self, "q7_forbidden_", files)
        code, lines = run("check_forbidden_calls.py", root)
        self.assertEqual(code, 1)
        self.assertEqual(lines, [
            "src/sound/clocks.cpp:2: reads std::chrono::steady_clock (clocks are read through kernel/timer.h or "
            "platform/clock)",
            "src/sound/environment.cpp:2: calls getenv() (app/ reads the environment and passes options down)",
            "src/sound/exit.cpp:2: calls exit() (the process ends in app/ or through the kernel's fatal-error report)",
            "src/sound/sleeps.cpp:2: calls std::this_thread::sleep_for (waits sleep through platform/thread)",
            "src/sound/threads.cpp:2: uses std::thread (threads are made by the kernel's KtThread or platform/thread)",
        ])
        # A place of one family is no place for another: the kernel's timer may not make threads.
        write_tree(root, {"src/kernel/timer.cpp": planted["threads"]})
        self.assertEqual(check_forbidden_calls.check(root)[0],
                         "src/kernel/timer.cpp:1: uses std::thread (threads are made by the kernel's KtThread or "
                         "platform/thread)")

    def test_a_tree_reports_file_and_line_and_spares_the_platform_folder(self):
        root = temp_tree(self, "q7_forbidden_", {
            "src/platform/file_posix.cpp": "#include <fcntl.h>\nint fd = ::open(path, O_RDONLY);\n",
            "src/files/loader.cpp": "#include \"platform/file.h\"\n\nstd::FILE* f = std::fopen(path, \"rb\");\n",
        })
        code, lines = run("check_forbidden_calls.py", root)
        self.assertEqual(code, 1)
        self.assertEqual(lines, ["src/files/loader.cpp:3: calls fopen() (files go through platform/file)"])
        os.remove(os.path.join(root, "src/files/loader.cpp"))
        self.assertEqual(check_forbidden_calls.check(root), [])


class TestChunkCheckTest(unittest.TestCase):
    """Overloads of one name in two chunked test files are reported (the calls
    could take either); members, declarations, tests and unchunked files are not."""

    def test_a_name_defined_by_two_chunked_files_is_reported_with_both_places(self):
        root = temp_tree(self, "q7-chunks-", {
            "tests/a/one_test.cpp": """\
                namespace {
                std::string Entry(const char* path) { return path; }
                void Lone();
                int Widget::Size() const { return 1; }
                }  // namespace
                TEST(One, Works) { Entry("x"); }
                """,
            "tests/a/two_test.cpp": """\
                namespace {
                // int Entry(int) in a comment does not count
                static std::vector<uint8_t> Entry(const std::string& path,
                                                  std::vector<uint8_t> data) { return data; }
                void Lone();
                int Widget::Size() const { return 2; }
                }  // namespace
                TEST(Two, Works) {}
                """,
            "tests/a/alone_test.cpp": "int Entry(int x) { return x; }\n",
            "build/tests/a/chunks/q7_a_tests_0.cpp": '#include "a/one_test.cpp"\n',
            "build/tests/a/chunks/q7_a_tests_1.cpp": '#include "a/two_test.cpp"\n',
        })
        problems = check_test_chunks.check(root, os.path.join(root, "build"))
        self.assertEqual(problems, ["tests/a/one_test.cpp:2: q7_a_tests compiles together files that each define "
                                    "Entry(): tests/a/one_test.cpp:2, tests/a/two_test.cpp:3"])
        os.remove(os.path.join(root, "tests/a/two_test.cpp"))
        write_tree(root, {"tests/a/two_test.cpp": "int Other(int x) { return x; }\n"})
        self.assertEqual(check_test_chunks.check(root, os.path.join(root, "build")), [])

    def test_engine_files_clash_only_within_one_chunk(self):
        root = temp_tree(self, "q7-chunks-", {
            "src/a/one.cpp": "namespace {\nint Bytes(int x) { return x; }\n}  // namespace\n",
            "src/a/two.cpp": "namespace {\n\nsize_t Bytes(const Layout& layout) { return layout.size; }\n}\n",
            "src/a/three.cpp": "namespace {\nint Bytes(long x) { return x; }\n}  // namespace\n",
            "build/src/a/chunks/q7_a_0.cpp": '#include "a/one.cpp"\n#include "a/two.cpp"\n',
            "build/src/a/chunks/q7_a_1.cpp": '#include "a/three.cpp"\n',
        })
        self.assertEqual(check_test_chunks.check(root, os.path.join(root, "build")),
                         ["src/a/one.cpp:2: q7_a_0 compiles together files that each define Bytes(): "
                          "src/a/one.cpp:2, src/a/two.cpp:3"])


if __name__ == "__main__":
    unittest.main()

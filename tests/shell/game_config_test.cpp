#include "shell/game_config.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/file_memory.h"
#include "support/log_capture.h"

namespace {

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }
std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A complete file: what the game writes with the default values and bindings,
// in "\n" lines so that the cases can edit it; `line` replaces or adds lines.
std::string CompleteFile() {
  GameConfig config;
  GameConfig::GetDefaultBindings(config.bindings);
  config.BuildText();
  std::string text = config.GetText();
  std::string out;
  for (char c : text) {
    if (c != '\r') out += c;
  }
  return out;
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

GameConfig Parsed(const std::string& text) {
  GameConfig config;
  config.SetText(text);
  config.Parse();
  return config;
}

int Key(const char* word) {
  for (int token = GameConfig::kFirstKeyWord; token < GameConfig::kCommentWord; ++token) {
    if (std::strcmp(GameConfig::GetWord(token), word) == 0) return token - 61;
  }
  ADD_FAILURE() << word;
  return -1;
}

constexpr int kWindowTopX = 2;
constexpr int kMouseSpeed = 11;
constexpr int kFxaa = 12;
constexpr int kPadUp = 0;  // action numbers
constexpr int kPadDown = 1;

struct ParseCase {
  const char* name;
  std::string text;
  std::function<void(const GameConfig&)> check;
};

TEST(GameConfigParse, Cases) {
  const std::string complete = CompleteFile();
  const std::string overlong(256, '0');
  const std::vector<ParseCase> cases = {
      {"complete file is valid", complete,
       [](const GameConfig& c) {
         EXPECT_EQ(c.isValid, 1);
         EXPECT_STREQ(c.version, "1.01");
         EXPECT_EQ(c.bindings[11][2], Key("key_x"));  // pad_circle's third key
       }},
      {"first accepted value wins", "window_top_x = 5\nwindow_top_x = 7\nwindow_mode = fullscreen\nwindow_mode = 9\n",
       [](const GameConfig& c) {
         EXPECT_EQ(c.window_top_x, 5);
         EXPECT_EQ(c.window_mode, 2);
         EXPECT_EQ(c.parseError, 0);  // a bad value after an accepted one does nothing
       }},
      {"version_num: the last one counts",
       Replace(complete, "version_num = 1.01", "version_num = 1.0") + "version_num = 1.01\n",
       [](const GameConfig& c) { EXPECT_EQ(c.isValid, 1); }},
      {"version 1.010 is another version", complete + "version_num = 1.010\n",
       [](const GameConfig& c) {
         EXPECT_STREQ(c.version, "1.010");
         EXPECT_EQ(c.isValid, 0);
       }},
      {"repeated action line rewrites from slot 0", "pad_up = key_a,key_b,key_c\npad_up = key_d\n",
       [](const GameConfig& c) {
         EXPECT_EQ(c.bindings[kPadUp][0], Key("key_d"));
         EXPECT_EQ(c.bindings[kPadUp][1], Key("key_b"));
         EXPECT_EQ(c.bindings[kPadUp][2], Key("key_c"));
       }},
      {"pad_any values are never stored",
       Replace(complete, "pad_any = return,space,escape", "pad_any = tab,f1,f2,f3,4"),
       [](const GameConfig& c) {
         EXPECT_EQ(c.isValid, 1);
         EXPECT_EQ(c.bindings[GameConfig::kPadAnyAction][0], 0);
         EXPECT_EQ(c.keySeen[GameConfig::kFirstActionKey + GameConfig::kPadAnyAction], 1);
       }},
      {"fourth key is a parse error, the first three stay", "pad_down = key_a,key_b,key_c,key_d\nwindow_top_x = 3\n",
       [](const GameConfig& c) {
         EXPECT_EQ(c.parseError, 1);
         EXPECT_EQ(c.bindings[kPadDown][2], Key("key_c"));
         EXPECT_EQ(c.window_top_x, 0);  // the parse ended
       }},
      {"word of 255 bytes is read", "window_top_x = " + std::string(254, '0') + "3\n",
       [](const GameConfig& c) { EXPECT_EQ(c.window_top_x, 3); }},
      {"word of 256 bytes is dropped", "window_top_x = " + std::string(255, '0') + "3\n",
       [](const GameConfig& c) { EXPECT_EQ(c.keySeen[kWindowTopX], 0); }},
      {"the rest of an overlong word is a new word", "window_top_x = " + overlong + "-4\n",
       [](const GameConfig& c) { EXPECT_EQ(c.window_top_x, -4); }},
      {"// and a blank: a comment line", "window_top_x = \n// window_top_y 5\n",
       [](const GameConfig& c) { EXPECT_EQ(c.keySeen[kWindowTopX], 0); }},
      {"//word is an unknown word, its line read", "window_top_x = \n//window_top_y 5\n",
       [](const GameConfig& c) { EXPECT_EQ(c.window_top_x, 5); }},
      {"mouse_speed ignores an integer", "mouse_speed = 1\nmouse_speed = 1.5\n",
       [](const GameConfig& c) { EXPECT_EQ(c.mouse_speed, 1.5f); }},
      {"mouse_speed beyond the float range is ignored", "mouse_speed = 1" + std::string(45, '0') + ".0\nmouse_speed = 2.5\n",
       [](const GameConfig& c) { EXPECT_EQ(c.mouse_speed, 2.5f); }},
      {"mouse_speed reads a negative decimal", "mouse_speed = -0.5\n",
       [](const GameConfig& c) {
         EXPECT_EQ(c.mouse_speed, -0.5f);
         EXPECT_EQ(c.keySeen[kMouseSpeed], 1);
       }},
      {"integer keys ignore a decimal", "window_size_x = 1280.0\nwindow_top_x = -8\n",
       [](const GameConfig& c) {
         EXPECT_EQ(c.window_size_x, 0);
         EXPECT_EQ(c.window_top_x, -8);
         EXPECT_EQ(c.parseError, 0);
       }},
      {"fxaa given an integer is a parse error", "fxaa = 1\n", [](const GameConfig& c) { EXPECT_EQ(c.parseError, 1); }},
      {"fxaa: a bad value after on is harmless", "fxaa = on\nfxaa = 1\n",
       [](const GameConfig& c) {
         EXPECT_EQ(c.parseError, 0);
         EXPECT_EQ(c.fxaa, 1);
       }},
      // An unknown word is no value at all; a table word of the wrong kind or a number is a bad one.
      {"bad window_mode ends the parse, earlier values stay",
       "window_top_x = 4\nwindow_mode = window\nwindow_mode = pad\nwindow_top_y = 6\n",
       [](const GameConfig& c) {
         EXPECT_EQ(c.parseError, 1);
         EXPECT_EQ(c.window_top_x, 4);
         EXPECT_EQ(c.keySeen[3], 0);
       }},
      {"upper-case key word is unknown", "pad_up = Key_W,key_s\n",
       [](const GameConfig& c) { EXPECT_EQ(c.bindings[kPadUp][0], Key("key_s")); }},
      {"a value after a section word belongs to the key before it", "window_top_x\n[window]\n12\n",
       [](const GameConfig& c) { EXPECT_EQ(c.window_top_x, 12); }},
      {"byte order mark and bare = separate", "\xEF\xBB\xBFwindow_top_x=3\tpad_help_type keyboard_fr\r\n",
       [](const GameConfig& c) {
         EXPECT_EQ(c.window_top_x, 3);
         EXPECT_EQ(c.pad_help_type, 2);
       }},
      {"last value without a line end is lost", Replace(complete, "fxaa = on\n", "") + "fxaa = off",
       [](const GameConfig& c) {
         EXPECT_EQ(c.fxaa, 1);
         EXPECT_EQ(c.keySeen[kFxaa], 0);
         EXPECT_EQ(c.isValid, 0);
       }},
      {"incomplete file keeps what it read",
       Replace(complete, "render_size_y = 1080\n", "") + "pad_help_type = keyboard\n",
       [](const GameConfig& c) {
         EXPECT_EQ(c.isValid, 0);
         EXPECT_EQ(c.bindings[kPadUp][1], Key("up_arrow"));
       }},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.name);
    c.check(Parsed(c.text));
  }
}

TEST(GameConfigParse, TokenizerNumbers) {
  GameConfig config;
  config.SetText("12 -7 1-2 1.5 1.2.3 -.25 [pad] x ");
  int integer = 0;
  float decimal = 0.0f;
  char word[GameConfig::kMaxWordBytes];
  std::vector<std::string> seen;
  for (int token; (token = config.NextToken(&integer, &decimal, word)) != GameConfig::kTokenEnd;) {
    std::string item(1, token == GameConfig::kTokenInteger ? 'i' : token == GameConfig::kTokenDecimal ? 'd' : 'w');
    if (token == GameConfig::kTokenInteger)
      item.append(std::to_string(integer));
    else if (token == GameConfig::kTokenDecimal)
      item.append(std::to_string(decimal));
    else
      item.append(word);
    seen.push_back(item);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"i12", "i-7", "i-12", "d1.500000", "d1.500000", "d-0.250000", "w[pad]"}));
}

// --- the file through the platform layer ---------------------------------------

TEST(GameConfigFile, LoadReadsWhatSaveWrote) {
  platform::MemoryFileSystem fs;
  platform::ScopedFileSystem scope(&fs);
  GameConfig written;
  GameConfig::GetDefaultBindings(written.bindings);
  written.CaptureWindowState(-8, 40, 1600, 900, true, true);
  written.render_size_x = 1280;
  written.render_size_y = 720;
  written.fullscreen_render_size_x = 2560;
  written.fullscreen_render_size_y = 1440;
  written.pad_help_type = 2;
  written.mouse_speed = 1.234567f;
  written.fxaa = 0;
  written.bindings[5][0] = Key("page_down");
  written.bindings[34][2] = Key("numpad_enter");
  EXPECT_EQ(written.Save(), 1);

  GameConfig read;
  EXPECT_EQ(read.Load(), 1);
  EXPECT_EQ(read.isValid, 1);
  EXPECT_EQ(read.window_mode, 1);
  EXPECT_EQ(read.window_top_x, -8);
  EXPECT_EQ(read.window_top_y, 40);
  EXPECT_EQ(read.window_size_x, 1600);
  EXPECT_EQ(read.window_size_y, 900);
  EXPECT_EQ(read.render_size_x, 1280);
  EXPECT_EQ(read.render_size_y, 720);
  EXPECT_EQ(read.fullscreen_render_size_x, 2560);
  EXPECT_EQ(read.fullscreen_render_size_y, 1440);
  EXPECT_EQ(read.pad_help_type, 2);
  EXPECT_EQ(read.mouse_speed, written.mouse_speed);
  EXPECT_EQ(read.fxaa, 0);
  for (int action = 0; action < GameConfig::kActionCount; ++action) {
    for (int slot = 0; slot < GameConfig::kSlotCount; ++slot) {
      const int expected = action == GameConfig::kPadAnyAction ? 0 : written.bindings[action][slot];
      EXPECT_EQ(read.bindings[action][slot], expected) << action << " " << slot;
    }
  }
  // Written again, the file is the same: pad_any keeps the keys the input
  // layer holds for it, though the file's are never read.
  std::vector<uint8_t> first;
  ASSERT_TRUE(fs.GetFile(GameConfig::kPath, &first));
  read.Save();
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(fs.GetFile(GameConfig::kPath, &bytes));
  EXPECT_EQ(Text(bytes), Text(first));
  EXPECT_NE(Text(bytes).find("\r\npad_any = return,space,escape\r\n"), std::string::npos);
}

TEST(GameConfigFile, FirstRunTextIsExact) {
  platform::MemoryFileSystem fs;
  platform::ScopedFileSystem scope(&fs);
  GameConfig config;
  config.Load();  // no file: the defaults
  EXPECT_EQ(config.isValid, 0);
  EXPECT_FALSE(fs.HasFile(GameConfig::kPath));
  GameConfig::GetDefaultBindings(config.bindings);  // what the input layer holds
  config.CaptureWindowState(320, 180, 1280, 720, false, false);
  config.Save();
  const char* const lines[] = {"[version]",
                               "version_num = 1.01",
                               "",
                               "[window]",
                               "window_mode = windowed",
                               "window_top_x = 320",
                               "window_top_y = 180",
                               "window_size_x = 1280",
                               "window_size_y = 720",
                               "render_size_x = 1920",
                               "render_size_y = 1080",
                               "fullscreen_render_size_x = 1920",
                               "fullscreen_render_size_y = 1080",
                               "",
                               "[pad]",
                               "pad_help_type = pad",
                               "",
                               "[mouse]",
                               "mouse_speed = 1.000000",
                               "",
                               "[effect]",
                               "fxaa = on",
                               "",
                               "[keyboard]",
                               "pad_up = key_w,up_arrow",
                               "pad_down = key_s,down_arrow",
                               "pad_left = key_a,left_arrow",
                               "pad_right = key_d,right_arrow",
                               "pad_r1 = key_e,space",
                               "pad_r2 = ",
                               "pad_r3 = ",
                               "pad_l1 = key_q",
                               "pad_l2 = ",
                               "pad_l3 = ",
                               "pad_cross = key_z",
                               "pad_circle = escape,key_r,key_x",
                               "pad_square = f1",
                               "pad_triangle = return",
                               "pad_start = f3",
                               "pad_select = f2",
                               "pad_any = return,space,escape",
                               "move_front = key_w",
                               "move_back = key_s",
                               "move_left = key_a",
                               "move_right = key_d",
                               "move_camera_up = up_arrow",
                               "move_camera_down = down_arrow",
                               "move_camera_left = left_arrow",
                               "move_camera_right = right_arrow",
                               "move_camera_left_dr = left_arrow,key_q",
                               "move_camera_right_dr = right_arrow,key_e",
                               "move_dash = l_shift",
                               "message_skip = l_ctrl,escape,key_x",
                               "push_w = key_w",
                               "push_s = key_a",
                               "push_a = key_s",
                               "push_d = key_d",
                               "mouse_mode = slash",
                               "return_button = key_z,return",
                               ""};
  std::string expected;
  for (const char* line : lines) expected += std::string(line) + "\r\n";
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(fs.GetFile(GameConfig::kPath, &bytes));
  EXPECT_EQ(Text(bytes), expected);
}

TEST(GameConfigFile, UnreadableFileLeavesDefaults) {
  const std::string complete = Replace(CompleteFile(), "window_top_x = 0", "window_top_x = 77");
  struct Case {
    const char* name;
    platform::MemoryFileFaults faults;
    int window_top_x;
  };
  platform::MemoryFileFaults short_reads;
  short_reads.read_chunk = 7;
  platform::MemoryFileFaults open_fails;
  open_fails.fail_open = true;
  platform::MemoryFileFaults ends_early;
  ends_early.visible_bytes = 100;
  platform::MemoryFileFaults read_error;
  read_error.fail_reads_from = 0;
  const Case cases[] = {{"short reads are joined", short_reads, 77},
                        {"open fails", open_fails, 0},
                        {"file ends early", ends_early, 0},
                        {"read error", read_error, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::MemoryFileSystem fs;
    platform::ScopedFileSystem scope(&fs);
    fs.AddFile(GameConfig::kPath, Bytes(complete));
    fs.SetFaults(c.faults);
    GameConfig config;
    EXPECT_EQ(config.Load(), 1);
    EXPECT_EQ(config.window_top_x, c.window_top_x);
    EXPECT_EQ(config.isValid, c.window_top_x != 0 ? 1 : 0);
  }
}

// A file that is there but cannot be read, or is not a complete file of
// version 1.01, is kept as config.txt.bad before the defaults replace it; an
// empty or missing one is not kept. When it cannot be kept aside it is not
// overwritten either.
TEST(GameConfigFile, ADamagedFileIsKeptAside) {
  const std::string complete = Replace(CompleteFile(), "window_top_x = 0", "window_top_x = 77");
  platform::MemoryFileFaults read_error;
  read_error.fail_reads_from = 0;
  struct Case {
    const char* name;
    std::string text;
    platform::MemoryFileFaults faults;
    bool kept;
  };
  const Case cases[] = {
      {"valid", complete, {}, false},
      {"empty", "", {}, false},
      {"read error", complete, read_error, true},
      {"not a settings file", std::string("\x89PNG\r\n\x1a\n\0\0", 10), {}, true},
      {"old version", Replace(complete, "version_num = 1.01", "version_num = 1.00"), {}, true},
      {"a key missing", Replace(complete, "fxaa = on", ""), {}, true},
      {"a bad value", Replace(complete, "window_mode = windowed", "window_mode = maximised"), {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::MemoryFileSystem fs;
    platform::ScopedFileSystem scope(&fs);
    fs.AddFile(GameConfig::kPath, Bytes(c.text));
    fs.SetFaults(c.faults);
    GameConfig config;
    config.Load();
    fs.SetFaults({});
    EXPECT_EQ(fs.HasFile(GameConfig::kBadPath), c.kept);
    EXPECT_EQ(fs.HasFile(GameConfig::kPath), !c.kept);
    std::vector<uint8_t> bytes;
    if (c.kept) {
      ASSERT_TRUE(fs.GetFile(GameConfig::kBadPath, &bytes));
      EXPECT_EQ(Text(bytes), c.text);
      EXPECT_EQ(config.window_top_x, 0);  // the defaults, not what was read
      config.Save();
      EXPECT_TRUE(fs.HasFile(GameConfig::kPath));
    }
  }

  // The rename is refused (a crash stands for any refusal): the file stays and Save leaves it.
  platform::MemoryFileSystem fs;
  platform::ScopedFileSystem scope(&fs);
  const std::string damaged = "window_top_x = 5\r\n";
  fs.AddFile(GameConfig::kPath, Bytes(damaged));
  platform::MemoryFileFaults crash;
  crash.crash_at_step = 0;
  fs.SetFaults(crash);
  GameConfig config;
  config.Load();
  ASSERT_TRUE(fs.HasCrashed());
  fs.Restart();
  config.Save();
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(fs.GetFile(GameConfig::kPath, &bytes));
  EXPECT_EQ(Text(bytes), damaged);
  EXPECT_FALSE(fs.HasFile(GameConfig::kBadPath));
}

// A read-only run (one made for tests) uses a complete file's values, and the
// defaults in place of a damaged one, but changes no file: no rename, no
// write, and no file made where there was none.
TEST(GameConfigFile, AReadOnlyRunChangesNoFile) {
  const std::string complete = Replace(CompleteFile(), "window_top_x = 0", "window_top_x = 77");
  const std::string damaged = Replace(complete, "window_mode = windowed", "window_mode = maximised");
  struct Case {
    const char* name;
    const std::string* text;  // null: no file
    int window_top_x;
    const char* warning;  // the one line the load writes, "" for none
  };
  const Case cases[] = {
      {"complete", &complete, 77, ""},
      {"damaged", &damaged, 0,
       "q7: warning: ./config.txt cannot be read (no window_mode): the defaults are used, and this run "
       "leaves the file as it is\n"},
      {"missing", nullptr, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::MemoryFileSystem fs;
    platform::ScopedFileSystem scope(&fs);
    if (c.text != nullptr) fs.AddFile(GameConfig::kPath, Bytes(*c.text));
    GameConfig config;
    config.SetReadOnly(true);
    const std::string log = q7test::CaptureLog(KtLogLevel::kWarning, [&] { config.Load(); });
    EXPECT_EQ(log, c.warning);
    EXPECT_EQ(config.window_top_x, c.window_top_x);
    EXPECT_TRUE(config.IsReadOnly());
    config.CaptureWindowState(10, 20, 640, 360, false, false);
    config.Save();
    EXPECT_FALSE(fs.HasFile(GameConfig::kBadPath));
    std::vector<uint8_t> bytes;
    EXPECT_EQ(fs.GetFile(GameConfig::kPath, &bytes), c.text != nullptr);
    if (c.text != nullptr) {
      EXPECT_EQ(Text(bytes), *c.text);
    }
  }
}

// A write that fails or crashes at any step leaves the previous file whole;
// once Save has returned, a crash leaves the new one.
TEST(GameConfigFile, FailedWriteKeepsThePreviousFile) {
  const std::string old_text = "[version]\r\nversion_num = 1.01\r\nwindow_top_x = 5\r\n";
  GameConfig config;
  config.window_top_x = 99;
  config.BuildText();
  const std::string new_text = config.GetText();

  {  // full disk
    platform::MemoryFileSystem fs;
    platform::ScopedFileSystem scope(&fs);
    fs.AddFile(GameConfig::kPath, Bytes(old_text));
    platform::MemoryFileFaults faults;
    faults.disk_capacity = static_cast<int64_t>(old_text.size() + 100);
    fs.SetFaults(faults);
    EXPECT_FALSE(config.WriteFile());
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(fs.GetFile(GameConfig::kPath, &bytes));
    EXPECT_EQ(Text(bytes), old_text);
  }

  for (int64_t step = 0;; ++step) {
    SCOPED_TRACE(step);
    platform::MemoryFileSystem fs;
    platform::ScopedFileSystem scope(&fs);
    fs.AddFile(GameConfig::kPath, Bytes(old_text));
    platform::MemoryFileFaults faults;
    faults.crash_at_step = step;
    fs.SetFaults(faults);
    const bool written = config.WriteFile();
    const bool crashed = fs.HasCrashed();
    if (!crashed) {  // past the last step: the write went through
      EXPECT_TRUE(written);
      EXPECT_GE(step, 4);
      break;
    }
    EXPECT_FALSE(written);
    fs.Restart();
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(fs.GetFile(GameConfig::kPath, &bytes));
    EXPECT_EQ(Text(bytes), old_text);
  }

  {  // a crash right after the write returned keeps the new file
    platform::MemoryFileSystem fs;
    platform::ScopedFileSystem scope(&fs);
    fs.AddFile(GameConfig::kPath, Bytes(old_text));
    ASSERT_TRUE(config.WriteFile());
    platform::MemoryFileFaults faults;
    faults.crash_at_step = 0;
    fs.SetFaults(faults);
    fs.Remove("./unrelated");  // the next step crashes
    ASSERT_TRUE(fs.HasCrashed());
    fs.Restart();
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(fs.GetFile(GameConfig::kPath, &bytes));
    EXPECT_EQ(Text(bytes), new_text);
  }
}

// A config.txt the system will not let the game write is named with the
// system's cause in one warning, and a read-only one is left as it was.
TEST(GameConfigFile, AFileThatCannotBeWrittenGivesOneWarning) {
  const std::string old_text = Replace(CompleteFile(), "window_top_x = 0", "window_top_x = 77");
  struct Case {
    const char* name;
    bool had_file;
    const char* warning;
  };
  const Case cases[] = {
      {"read-only file", true,
       "q7: warning: ./config.txt cannot be written (permission denied): the file is left as it was\n"},
      {"folder that takes no file", false,
       "q7: warning: ./config.txt cannot be written (permission denied): this run's settings are not kept\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::MemoryFileSystem fs;
    platform::ScopedFileSystem scope(&fs);
    if (c.had_file) fs.AddFile(GameConfig::kPath, Bytes(old_text));
    platform::MemoryFileFaults faults;
    faults.path = "config.txt";
    faults.read_only = true;
    fs.SetFaults(faults);
    GameConfig config;
    config.Load();
    config.window_top_x = 5;
    int saved = 0;
    const std::string log = q7test::CaptureLog(KtLogLevel::kWarning, [&] { saved = config.Save(); });
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(log, c.warning);
    std::vector<uint8_t> bytes;
    EXPECT_EQ(fs.GetFile(GameConfig::kPath, &bytes), c.had_file);
    if (c.had_file) {
      EXPECT_EQ(Text(bytes), old_text);
    }
    EXPECT_FALSE(fs.HasFile(std::string(GameConfig::kPath) + ".tmp"));
    EXPECT_FALSE(fs.HasFile(GameConfig::kBadPath));
  }
}

TEST(GameConfigObject, CreateOnceAndModes) {
  EXPECT_EQ(GameConfig::GetInstance(), nullptr);
  GameConfig::Create();
  GameConfig* first = GameConfig::GetInstance();
  ASSERT_NE(first, nullptr);
  GameConfig::Create();
  EXPECT_EQ(GameConfig::GetInstance(), first);
  EXPECT_EQ(first->fxaa, 1);
  EXPECT_EQ(first->render_size_x, 1920);

  GameConfig config;
  const struct {
    bool full_screen, borderless;
    int mode;
    bool is_full_screen, is_borderless;
  } modes[] = {{false, true, 0, false, false}, {true, true, 1, true, true}, {true, false, 2, true, false}};
  for (const auto& m : modes) {
    config.CaptureWindowState(0, 0, 1, 1, m.full_screen, m.borderless);
    EXPECT_EQ(config.window_mode, m.mode);
    EXPECT_EQ(config.IsFullScreen(), m.is_full_screen);
    EXPECT_EQ(config.IsBorderless(), m.is_borderless);
  }
}

}  // namespace

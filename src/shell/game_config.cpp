#include "shell/game_config.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>

#include "kernel/log.h"
#include "media/pad_input_manager.h"
#include "platform/file.h"

namespace {

// A file the game writes is about 2 KB; anything far larger is not ours.
constexpr int64_t kMaxFileBytes = 1 << 20;

constexpr const char* kWords[GameConfig::kWordCount] = {
    // 0-12: value keys
    "version_num", "window_mode", "window_top_x", "window_top_y", "window_size_x", "window_size_y", "render_size_x",
    "render_size_y", "fullscreen_render_size_x", "fullscreen_render_size_y", "pad_help_type", "mouse_speed", "fxaa",
    // 13-47: action keys
    "pad_up", "pad_down", "pad_left", "pad_right", "pad_r1", "pad_r2", "pad_r3", "pad_l1", "pad_l2", "pad_l3",
    "pad_cross", "pad_circle", "pad_square", "pad_triangle", "pad_start", "pad_select", "pad_any", "move_front",
    "move_back", "move_left", "move_right", "move_camera_up", "move_camera_down", "move_camera_left",
    "move_camera_right", "move_camera_left_dr", "move_camera_right_dr", "move_dash", "message_skip", "push_w", "push_s",
    "push_a", "push_d", "mouse_mode", "return_button",
    // 48-53: sections
    "[version]", "[window]", "[pad]", "[mouse]", "[effect]", "[keyboard]",
    // 54-61: window modes, prompt styles, switches
    "windowed", "borderless", "fullscreen", "pad", "keyboard", "keyboard_fr", "off", "on",
    // 62-170: key words (key number = index - 61)
    "key_0", "key_1", "key_2", "key_3", "key_4", "key_5", "key_6", "key_7", "key_8", "key_9", "key_a", "key_b", "key_c",
    "key_d", "key_e", "key_f", "key_g", "key_h", "key_i", "key_j", "key_k", "key_l", "key_m", "key_n", "key_o", "key_p",
    "key_q", "key_r", "key_s", "key_t", "key_u", "key_v", "key_w", "key_x", "key_y", "key_z", "minus", "equal",
    "l_bracket", "r_bracket", "return", "semicolon", "apostrophe", "grave", "backslash", "comma", "period", "slash",
    "yen", "at", "colon", "circumflex", "escape", "tab", "l_shift", "r_shift", "l_menu", "r_menu", "l_ctrl", "r_ctrl",
    "l_win", "r_win", "app", "space", "backspace", "convert", "noconvert", "f1", "f2", "f3", "f4", "f5", "f6", "f7",
    "f8", "f9", "f10", "f11", "f12", "print_screen", "scroll_lock", "pause", "numlock", "numpad_0", "numpad_1",
    "numpad_2", "numpad_3", "numpad_4", "numpad_5", "numpad_6", "numpad_7", "numpad_8", "numpad_9", "numpad_plus",
    "numpad_minus", "numpad_asterisk", "numpad_slash", "numpad_period", "numpad_enter", "up_arrow", "down_arrow",
    "left_arrow", "right_arrow", "insert", "delete", "home", "end", "page_up", "page_down",
    // 171
    "//"};
// Every part where its token numbers say (a short list would leave null words at the end).
static_assert(kWords[GameConfig::kCommentWord] != nullptr && kWords[GameConfig::kCommentWord][0] == '/');
static_assert(kWords[GameConfig::kFirstKeyWord][4] == '0' && kWords[GameConfig::kFirstSectionWord][1] == 'v');

GameConfig* g_instance = nullptr;

bool IsLetter(uint8_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }
bool StartsWord(uint8_t c) {
  return IsLetter(c) || IsDigit(c) || c == '-' || c == '.' || c == '/' || c == '[' || c == ']';
}
bool InWord(uint8_t c) { return StartsWord(c) || c == '_'; }

int LookUp(const char* word) {
  for (int i = 0; i < GameConfig::kWordCount; ++i) {
    if (std::strcmp(kWords[i], word) == 0) return i;
  }
  return -1;
}

void Append(std::string& text, std::string_view line) {
  text.append(line);
  text.append("\r\n");
}

std::string IntegerText(int value) {
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof(digits), value).ptr;
  return std::string(digits, end);
}

// "%f" without the C locale's say in the decimal point.
std::string FixedText(float value) {
  char digits[64];
  const auto result =
      std::to_chars(digits, digits + sizeof(digits), static_cast<double>(value), std::chars_format::fixed, 6);
  if (result.ec != std::errc()) return "0.000000";  // beyond 10^50: not a speed anyone set
  return std::string(digits, result.ptr);
}

}  // namespace

void GameConfig::Create() {
  if (g_instance == nullptr) g_instance = new GameConfig();  // lives as long as the process
}

GameConfig* GameConfig::GetInstance() { return g_instance; }

const char* GameConfig::GetWord(int token) { return token >= 0 && token < kWordCount ? kWords[token] : ""; }

int GameConfig::Load() {
  parseError = 0;
  isValid = 0;
  std::string problem;
  if (ReadFile()) {
    Parse();
    if (!textBuffer.empty() && isValid == 0) problem = _Damage();
  } else {
    problem = read_problem_;
  }
  textBuffer.clear();
  textBuffer.shrink_to_fit();
  if (!problem.empty()) _KeepAside(problem);
  return 1;
}

bool GameConfig::ReadFile() {
  // A missing file is not made here: the full file is written on exit anyway.
  read_problem_.clear();
  const platform::FileResult result = platform::ReadWholeFile(kPath, kMaxFileBytes, &textBuffer);
  if (result == platform::FileResult::kOk) return true;
  textBuffer.clear();
  if (result == platform::FileResult::kInvalid) {
    read_problem_ = "larger than " + IntegerText(static_cast<int>(kMaxFileBytes)) + " bytes";
  } else if (result != platform::FileResult::kNotFound) {
    read_problem_ = platform::FileResultName(result);
  }
  return false;
}

std::string GameConfig::_Damage() const {
  if (!bad_value_.empty()) return bad_value_;
  if (std::memcmp(version, "1.01", 5) != 0) return "no version_num of 1.01";
  for (int key = 0; key < kKeySeenCount; ++key) {
    if (keySeen[key] == 0) return std::string("no ") + kWords[key];
  }
  return "incomplete";
}

void GameConfig::_KeepAside(const std::string& problem) {
  const bool read_only = read_only_;
  *this = GameConfig();
  read_only_ = read_only;
  if (read_only) {
    keep_file_ = true;
    KtLog(KtLogLevel::kWarning, "%s cannot be read (%s): the defaults are used, and this run leaves the file as it is",
          kPath, problem.c_str());
    return;
  }
  const platform::FileResult renamed = platform::CurrentFileSystem().Rename(kPath, kBadPath);
  if (renamed == platform::FileResult::kOk) {
    KtLog(KtLogLevel::kWarning, "%s cannot be read (%s): kept as %s, and the defaults are used", kPath,
          problem.c_str(), kBadPath);
    return;
  }
  // Without a copy the player's bindings would be lost: the file stays as it is.
  keep_file_ = true;
  KtLog(KtLogLevel::kWarning, "%s cannot be read (%s) nor kept as %s (%s): the defaults are used and it is left as it is",
        kPath, problem.c_str(), kBadPath, platform::FileResultName(renamed));
}

void GameConfig::SetText(std::string_view text) {
  textBuffer.assign(text);
  readPosition = 0;
}

int GameConfig::NextToken(int* integer, float* decimal, char (&word)[kMaxWordBytes]) {
  const uint32_t length = static_cast<uint32_t>(textBuffer.size());
  const auto* text = reinterpret_cast<const uint8_t*>(textBuffer.data());
  char gathered[kMaxWordBytes];
  int count = 0;
  while (readPosition < length) {
    const uint8_t c = text[readPosition++];
    if (count == 0 ? StartsWord(c) : InWord(c)) {
      gathered[count++] = static_cast<char>(c);
      if (count == kMaxWordBytes) count = 0;  // overlong: dropped, the rest starts a new word
      continue;
    }
    if (count == 0) continue;  // between words
    // A separator ends the word.
    gathered[count] = '\0';
    const int word_length = count;
    count = 0;
    bool maybe_integer = true;
    bool maybe_decimal = true;
    bool negative = false;
    for (int i = 0; i < word_length; ++i) {
      const char w = gathered[i];
      if (IsLetter(static_cast<uint8_t>(w)) || w == '[' || w == ']' || w == '_' || w == '/') {
        maybe_integer = maybe_decimal = false;
      } else if (w == '.') {
        maybe_integer = false;
      } else if (w == '-') {
        negative = true;
      }
    }
    if (maybe_integer) {
      uint32_t value = 0;  // wraps like the 32-bit original; no overflow trap
      for (int i = 0; i < word_length; ++i) {
        if (IsDigit(static_cast<uint8_t>(gathered[i]))) value = value * 10u + static_cast<uint32_t>(gathered[i] - '0');
      }
      if (negative) value = 0u - value;
      *integer = static_cast<int>(value);
      std::memcpy(word, gathered, static_cast<size_t>(word_length) + 1);
      return kTokenInteger;
    }
    if (maybe_decimal) {
      // Each run of digits after a "." counts from 0.1 again; summing whole runs
      // (rather than digit by digit) keeps a written "%f" value exact on reading.
      double whole = 0.0;
      double fraction = 0.0;
      double run = 0.0;
      double scale = 1.0;
      bool after_point = false;
      for (int i = 0; i < word_length; ++i) {
        const char w = gathered[i];
        if (w == '.') {
          if (after_point) fraction += run / scale;
          after_point = true;
          run = 0.0;
          scale = 1.0;
        } else if (IsDigit(static_cast<uint8_t>(w))) {
          if (after_point) {
            run = run * 10.0 + (w - '0');
            scale *= 10.0;
          } else {
            whole = whole * 10.0 + (w - '0');
          }
        }
      }
      if (after_point) fraction += run / scale;
      const double value = whole + fraction;
      *decimal = static_cast<float>(negative ? -value : value);
      std::memcpy(word, gathered, static_cast<size_t>(word_length) + 1);
      return kTokenDecimal;
    }
    const int token = LookUp(gathered);
    if (token == kCommentWord) {
      while (readPosition < length && text[readPosition] != '\r' && text[readPosition] != '\n') ++readPosition;
      continue;
    }
    if (token < 0) continue;  // unknown word
    std::memcpy(word, gathered, static_cast<size_t>(word_length) + 1);
    return token;
  }
  return kTokenEnd;  // a word that runs into the end of the text is lost
}

int GameConfig::Parse() {
  readPosition = 0;
  bad_value_.clear();
  if (textBuffer.empty()) {
    isValid = IsComplete() ? 1 : 0;
    return 0;
  }
  int key = -1;
  int slot = 0;
  while (parseError == 0) {
    int integer = 0;
    float decimal = 0.0f;
    char word[kMaxWordBytes];
    const int token = NextToken(&integer, &decimal, word);
    if (token == kTokenEnd) break;
    if (token >= 0 && token < kFirstActionKey) {
      key = token;
    } else if (token >= kFirstActionKey && token < kFirstSectionWord) {
      key = token;
      keySeen[token] = 1;
      slot = 0;
    } else if (token >= kFirstSectionWord && token < kFirstWindowMode) {
      // Sections only group lines; a value after one still belongs to the key before it.
    } else if (key >= 0) {
      _HandleValue(key, token, integer, decimal, word, &slot);
      if (parseError != 0) bad_value_ = std::string(kWords[key]) + " = " + word;
    }
  }
  isValid = IsComplete() ? 1 : 0;
  return 1;
}

void GameConfig::_HandleValue(int key, int token, int integer, float decimal, const char* word, int* slot) {
  // Accepts a value of [first, first + 3) for a word key: the first accepted one wins.
  auto choose = [&](int first, int* field) {
    if (keySeen[key]) return;
    if (token >= first && token < first + 3) {
      *field = token - first;
      keySeen[key] = 1;
    } else {
      parseError = 1;
    }
  };
  switch (key) {
    case 0:  // version_num: the last one counts
      // The first 16 bytes; a longer text has no terminator, which the version check allows.
      std::memset(version, 0, sizeof(version));
      std::memcpy(version, word, std::min(std::strlen(word), sizeof(version)));
      keySeen[key] = 1;
      return;
    case 1:
      choose(kFirstWindowMode, &window_mode);
      return;
    case 10:
      choose(kFirstPromptStyle, &pad_help_type);
      return;
    case 11:
      // A value too large for a float would be written back as "inf", which
      // no reader accepts: the next start would lose the whole file.
      if (token == kTokenDecimal && !keySeen[key] && std::isfinite(decimal)) {
        mouse_speed = decimal;
        keySeen[key] = 1;
      }
      return;
    case 12:
      if (keySeen[key]) return;
      if (token == kFirstSwitchWord || token == kFirstSwitchWord + 1) {
        fxaa = token - kFirstSwitchWord;
        keySeen[key] = 1;
      } else {
        parseError = 1;
      }
      return;
    default:
      break;
  }
  if (key < kFirstActionKey) {  // the eight integer keys, window_top_x (2) on
    int* const fields[] = {&window_top_x,
                           &window_top_y,
                           &window_size_x,
                           &window_size_y,
                           &render_size_x,
                           &render_size_y,
                           &fullscreen_render_size_x,
                           &fullscreen_render_size_y};
    if (token == kTokenInteger && !keySeen[key]) {
      *fields[key - 2] = integer;
      keySeen[key] = 1;
    }
    return;
  }
  const int action = key - kFirstActionKey;
  if (action == kPadAnyAction) return;  // read, never stored
  if (token >= kFirstKeyWord && token < kCommentWord && *slot < kSlotCount) {
    bindings[action][*slot] = token - 61;
    ++*slot;
  } else {
    parseError = 1;
  }
}

bool GameConfig::IsComplete() const {
  if (parseError != 0 || std::memcmp(version, "1.01", 5) != 0) return false;
  for (int seen : keySeen) {
    if (seen == 0) return false;
  }
  return true;
}

void GameConfig::CaptureWindowState(int left, int top, int client_width, int client_height, bool full_screen,
                                    bool borderless) {
  window_top_x = left;
  window_top_y = top;
  window_size_x = client_width;
  window_size_y = client_height;
  window_mode = !full_screen ? 0 : borderless ? 1 : 2;
}

int GameConfig::Save() {
  if (keep_file_ || read_only_) return 1;
  parseError = 0;
  BuildText();
  WriteFile();
  textBuffer.clear();
  textBuffer.shrink_to_fit();
  return 1;
}

void GameConfig::BuildText() {
  static constexpr const char* kModes[] = {"windowed", "borderless", "fullscreen"};
  static constexpr const char* kStyles[] = {"pad", "keyboard", "keyboard_fr"};
  std::string& text = textBuffer;
  text.clear();
  Append(text, "[version]");
  Append(text, "version_num = 1.01");
  Append(text, "");
  Append(text, "[window]");
  // A mode or style outside the table (never set by the parser) is written as the default.
  Append(text, std::string("window_mode = ") + kModes[window_mode >= 0 && window_mode < 3 ? window_mode : 0]);
  const int numbers[] = {window_top_x,
                         window_top_y,
                         window_size_x,
                         window_size_y,
                         render_size_x,
                         render_size_y,
                         fullscreen_render_size_x,
                         fullscreen_render_size_y};
  for (int i = 0; i < 8; ++i) Append(text, std::string(kWords[2 + i]) + " = " + IntegerText(numbers[i]));
  Append(text, "");
  Append(text, "[pad]");
  Append(text, std::string("pad_help_type = ") + kStyles[pad_help_type >= 0 && pad_help_type < 3 ? pad_help_type : 0]);
  Append(text, "");
  Append(text, "[mouse]");
  Append(text, "mouse_speed = " + FixedText(mouse_speed));
  Append(text, "");
  Append(text, "[effect]");
  Append(text, fxaa == 0 ? "fxaa = off" : "fxaa = on");
  Append(text, "");
  Append(text, "[keyboard]");
  for (int action = 0; action < kActionCount; ++action) {
    std::string line = std::string(kWords[kFirstActionKey + action]) + " = ";
    // pad_any is read and never stored, so its line always shows the keys the
    // input layer keeps for it: every run writes the same line.
    const int* const row = action == kPadAnyAction ? PadInputManager::kDefaultKeyTable[action] : bindings[action];
    for (int slot = 0; slot < kSlotCount; ++slot) {
      const int key = row[slot];
      if (key < 1 || key > kKeyWordCount) break;  // an empty slot ends the list
      if (slot > 0) line += ',';
      line += kWords[key + 61];
    }
    Append(text, line);
  }
  Append(text, "");
  readPosition = 0;
}

bool GameConfig::WriteFile() {
  // Written to a temporary file and renamed over the old one, so a full disk or
  // a crash half-way leaves the previous settings whole.
  const platform::FileResult result = platform::WriteFileAtomic(kPath, textBuffer.data(), textBuffer.size());
  if (result != platform::FileResult::kOk) {
    // The cause as the system gave it (a read-only file: "permission denied"); the
    // game runs on, so this is the player's one warning, not an error.
    const bool had_file = platform::GetFileSize(kPath) >= 0;
    KtLog(KtLogLevel::kWarning, "%s cannot be written (%s): %s", kPath, platform::FileResultName(result),
          had_file ? "the file is left as it was" : "this run's settings are not kept");
    return false;
  }
  return true;
}

void GameConfig::GetDefaultBindings(int (&out)[kActionCount][kSlotCount]) {
  static_assert(kActionCount == PadInputManager::kActionCount && kSlotCount == PadInputManager::kSlotCount);
  for (int action = 0; action < kActionCount; ++action)
    for (int slot = 0; slot < kSlotCount; ++slot) out[action][slot] = PadInputManager::kDefaultKeyTable[action][slot];
}

#include "shell/input_script.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/file.h"
#include "shell/game_config.h"

namespace {

// Pieces of an error text joined (one string built in place; GCC 12 warns
// falsely about chains of std::string + on string views).
std::string Text(std::initializer_list<std::string_view> pieces) {
  std::string out;
  for (std::string_view piece : pieces) out.append(piece);
  return out;
}

// Frames are logic frames: a script longer than this (over a year at 60 a second) is a typo.
constexpr int64_t kMaxFrame = int64_t(1) << 31;
constexpr int64_t kMaxScriptBytes = 1 << 20;

struct PadName {
  const char* name;
  uint32_t bits;
};
constexpr PadName kPadNames[] = {
    {"up", 0x1},           {"down", 0x2},          {"left", 0x4},           {"right", 0x8},
    {"y", 0x10},           {"b", 0x20},            {"a", 0x40},             {"x", 0x80},
    {"lb", 0x100},         {"rb", 0x200},          {"stick_up", 0x1000},    {"stick_down", 0x2000},
    {"rstick_left", 0x40000}, {"rstick_right", 0x80000}, {"start", 0x400000}, {"back", 0x800000},
    {"touchpad", 0x1000000},
};

// Names that take values: NAME:VALUES[:FRAMES].
enum class Valued { kNone, kLeftStick, kRightStick, kLeftTrigger, kRightTrigger, kMouse, kWheel, kPoint };
struct ValuedName {
  const char* name;
  Valued kind;
};
constexpr ValuedName kValuedNames[] = {
    {"lstick", Valued::kLeftStick},     {"rstick", Valued::kRightStick}, {"ltrigger", Valued::kLeftTrigger},
    {"rtrigger", Valued::kRightTrigger}, {"mouse", Valued::kMouse},       {"wheel", Valued::kWheel},
    {"point", Valued::kPoint},
};
// The screen the cursor is pointed at, in render pixels.
constexpr int32_t kScreenWidth = 1920;
constexpr int32_t kScreenHeight = 1080;
constexpr PadName kMouseButtonNames[] = {{"click_left", 0x1}, {"click_right", 0x2}, {"click_middle", 0x4}};

// The key number of a key word of "config.txt"; 0 when it is none.
int32_t KeyNumber(std::string_view word) {
  for (int32_t key = 1; key <= GameConfig::kKeyWordCount; ++key) {
    if (word == GameConfig::GetWord(GameConfig::kFirstKeyWord + key - 1)) return key;
  }
  return 0;
}

bool ParseCount(std::string_view text, int64_t* value) {
  if (text.empty() || text.size() > 12) return false;
  int64_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  *value = n;
  return true;
}

bool ParseNumber(std::string_view text, float* value) {
  if (text.empty() || text.size() > 16) return false;
  if (text.front() == '+') text.remove_prefix(1);
  const auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), *value);
  return fault == std::errc() && end == text.data() + text.size() && std::isfinite(*value);
}

bool ParseWhole(std::string_view text, int32_t limit, int32_t* value) {
  float number = 0.0f;
  if (!ParseNumber(text, &number) || number != std::floor(number) || std::fabs(number) > float(limit)) return false;
  *value = int32_t(number);
  return true;
}

// The values of a NAME:VALUES token into the press; false and the error otherwise.
bool ParseValues(Valued kind, std::string_view token, std::string_view values, platform::ScriptedPress* press,
                 std::string* error) {
  const size_t comma = values.find(',');
  const std::string_view first = values.substr(0, comma);
  const std::string_view second = comma == std::string_view::npos ? std::string_view() : values.substr(comma + 1);
  float x = 0.0f, y = 0.0f;
  switch (kind) {
    case Valued::kLeftStick:
    case Valued::kRightStick: {
      if (comma == std::string_view::npos || !ParseNumber(first, &x) || !ParseNumber(second, &y) || std::fabs(x) > 1.0f ||
          std::fabs(y) > 1.0f) {
        *error = Text({"\"", token, "\": a stick takes x,y, each from -1 to 1 (y grows downwards)"});
        return false;
      }
      const int32_t axis = kind == Valued::kLeftStick ? 0 : 2;
      press->axis_mask |= 3u << axis;
      press->axes[axis] = x;
      press->axes[axis + 1] = y;
      return true;
    }
    case Valued::kLeftTrigger:
    case Valued::kRightTrigger: {
      if (comma != std::string_view::npos || !ParseNumber(first, &x) || x < 0.0f || x > 1.0f) {
        *error = Text({"\"", token, "\": a trigger takes one value from 0 to 1"});
        return false;
      }
      const int32_t axis = kind == Valued::kLeftTrigger ? 4 : 5;
      press->axis_mask |= 1u << axis;
      press->axes[axis] = x;
      return true;
    }
    case Valued::kMouse:
      if (comma == std::string_view::npos || !ParseWhole(first, 10000, &press->mouse_x) ||
          !ParseWhole(second, 10000, &press->mouse_y) || (press->mouse_x == 0 && press->mouse_y == 0)) {
        *error = Text({"\"", token, "\": the mouse takes its motion a frame as whole pixels x,y (not both 0, at most 10000)"});
        return false;
      }
      return true;
    case Valued::kWheel:
      if (comma != std::string_view::npos || !ParseWhole(first, 100, &press->wheel) || press->wheel == 0) {
        *error = Text({"\"", token, "\": the wheel takes its notches a frame (a whole number, not 0, at most 100)"});
        return false;
      }
      return true;
    case Valued::kPoint:
      if (comma == std::string_view::npos || !ParseWhole(first, kScreenWidth, &press->point_x) ||
          !ParseWhole(second, kScreenHeight, &press->point_y) || press->point_x < 0 || press->point_x >= kScreenWidth ||
          press->point_y < 0 || press->point_y >= kScreenHeight) {
        *error = Text({"\"", token, "\": the cursor is pointed at whole pixels x,y of the 1920 x 1080 screen (x 0-1919, y 0-1079)"});
        return false;
      }
      press->point = true;
      return true;
    case Valued::kNone:
      break;
  }
  return false;
}

Valued ValuedKind(std::string_view name) {
  for (const ValuedName& valued : kValuedNames)
    if (name == valued.name) return valued.kind;
  return Valued::kNone;
}

// One NAME[:VALUES][:FRAMES] into a press; false and the error otherwise.
bool ParseName(std::string_view token, platform::ScriptedPress* press, std::string* error) {
  std::string_view name = token;
  std::string_view rest;  // after the name's ':', when there is one
  bool has_rest = false;
  if (const size_t colon = token.find(':'); colon != std::string_view::npos) {
    name = token.substr(0, colon);
    rest = token.substr(colon + 1);
    has_rest = true;
  }
  const Valued valued = ValuedKind(name);
  if (valued != Valued::kNone) {
    if (!has_rest) {
      *error = Text({"\"", token, "\": ", name, " takes its values after ':'"});
      return false;
    }
    const size_t colon = rest.find(':');
    if (!ParseValues(valued, token, rest.substr(0, colon), press, error)) return false;
    has_rest = colon != std::string_view::npos;
    rest = has_rest ? rest.substr(colon + 1) : std::string_view();
  }
  if (has_rest) {
    const std::string_view count = rest;
    if (!ParseCount(count, &press->frames) || press->frames < 1 || press->frames > kMaxFrame) {
      *error = Text({"\"", token, "\": the frames after ':' must be a whole number from 1 on"});
      return false;
    }
  }
  press->text = std::string(token);
  if (valued != Valued::kNone) return true;
  for (const PadName& button : kMouseButtonNames) {
    if (name == button.name) {
      press->mouse_buttons = button.bits;
      return true;
    }
  }
  if (name == "decide") {
    press->decide = true;
    return true;
  }
  if (name == "cancel") {
    press->cancel = true;
    return true;
  }
  for (const PadName& pad : kPadNames) {
    if (name == pad.name) {
      press->buttons = pad.bits;
      return true;
    }
  }
  if (const int32_t key = KeyNumber(name); key != 0) {
    press->keys[key / 32] |= 1u << (key % 32);
    return true;
  }
  *error = Text({"unknown button or key \"", name, "\""});
  return false;
}

// "FRAME" or "FRAME/EVERY" of a line; false and the error otherwise.
bool ParseFrame(std::string_view token, bool keyed, int64_t* frame, int64_t* every, std::string* error) {
  std::string_view first = token;
  const size_t slash = token.find('/');
  if (slash != std::string_view::npos) first = token.substr(0, slash);
  if (!ParseCount(first, frame) || *frame >= kMaxFrame) {
    *error = Text({keyed ? "the event's text is followed by the frames after it" : "a line starts with its logic frame",
                   " (a whole number from 0), not \"", token, "\""});
    return false;
  }
  *every = 0;
  if (slash == std::string_view::npos) return true;
  if (!keyed) {
    *error = Text({"\"", token, "\": only a line keyed on an event repeats its presses"});
    return false;
  }
  if (!ParseCount(token.substr(slash + 1), every) || *every < 1 || *every >= kMaxFrame) {
    *error = Text({"\"", token, "\": the frames between repeats after '/' must be a whole number from 1 on"});
    return false;
  }
  return true;
}

}  // namespace

bool ParseInputScript(std::string_view text, std::vector<platform::ScriptedPress>* presses, std::string* error) {
  presses->clear();
  int32_t line_number = 0;
  int32_t groups = 0;
  while (!text.empty()) {
    ++line_number;
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (const size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    const std::string where = std::to_string(line_number) + ": ";
    // A line keyed on an event: after "TEXT" FRAME[/EVERY] NAME...
    std::string after;
    {
      size_t at = 0;
      while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
      if (line.substr(at, 6) == "after " || line.substr(at, 6) == "after\t") {
        const size_t open = line.find('"', at + 6);
        const size_t close = open == std::string_view::npos ? open : line.find('"', open + 1);
        if (open == std::string_view::npos || close == std::string_view::npos || close == open + 1 ||
            line.substr(at + 6, open - at - 6).find_first_not_of(" \t") != std::string_view::npos) {
          *error = where + "\"after\" takes the event's text in double quotes (not empty, no '#')";
          return false;
        }
        after = std::string(line.substr(open + 1, close - open - 1));
        line = line.substr(close + 1);
      }
    }
    std::vector<std::string_view> tokens;
    size_t at = 0;
    while (at < line.size()) {
      while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '\r')) ++at;
      const size_t start = at;
      while (at < line.size() && line[at] != ' ' && line[at] != '\t' && line[at] != '\r') ++at;
      if (at > start) tokens.push_back(line.substr(start, at - start));
    }
    if (tokens.empty() && after.empty()) continue;
    const bool keyed = !after.empty();
    int64_t frame = 0;
    int64_t every = 0;
    std::string what;
    if (tokens.empty() || !ParseFrame(tokens[0], keyed, &frame, &every, &what)) {
      *error = where + (tokens.empty() ? "the event's text is followed by the frames after it and a button" : what);
      return false;
    }
    if (tokens.size() < 2) {
      *error = Text({where, "frame ", tokens[0], " names no button or key"});
      return false;
    }
    for (size_t i = 1; i < tokens.size(); ++i) {
      platform::ScriptedPress press;
      press.frame = frame;
      press.every = every;
      if (keyed) {
        press.after = after;
        press.group = groups;
      }
      if (!ParseName(tokens[i], &press, &what)) {
        *error = where + what;
        return false;
      }
      // Buttons, keys and clicks repeat; the mouse's motion, pointing and
      // wheel are made once, as the line says (a repeat would move it on).
      const bool mouse_motion = press.mouse_x != 0 || press.mouse_y != 0 || press.wheel != 0 || press.point;
      if (every > 0 && mouse_motion) {
        *error = Text({where, "\"", tokens[i], "\": a repeated press takes buttons, keys and clicks only"});
        return false;
      }
      if (every > 0 && press.frames >= every) {
        *error = Text({where, "\"", tokens[i], "\": a repeated press must be let go before it comes again"});
        return false;
      }
      presses->push_back(std::move(press));
    }
    if (keyed) ++groups;
  }
  return true;
}

bool LoadInputScript(const char* path, std::vector<platform::ScriptedPress>* presses, std::string* error) {
  std::string text;
  const platform::FileResult result = platform::ReadWholeFile(path, kMaxScriptBytes, &text);
  if (result != platform::FileResult::kOk) {
    *error = std::string(path) + ": cannot read the input script (" + platform::FileResultName(result) + ")";
    return false;
  }
  if (text.find('\0') != std::string::npos) {
    *error = std::string(path) + ": not a text file";
    return false;
  }
  std::string what;
  if (!ParseInputScript(text, presses, &what)) {
    *error = std::string(path) + ":" + what;
    return false;
  }
  return true;
}

#include "app/command_line.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "shell/input_script.h"
#include "shell/language_selection.h"

namespace {

// Every option and how it is written, for the refusal lines. The two options of
// the game itself are handled before this table is looked at.
struct OptionUsage {
  const char* name;
  const char* usage;
};
constexpr OptionUsage kOptions[] = {
    {"--headless", "--headless"},
    {"--frames", "--frames N (a whole number of frames, 0 or more)"},
    {"--screenshot", "--screenshot PATH"},
    {"--audio-out", "--audio-out PATH"},
    {"--gpu", "--gpu null|vulkan"},
    {"--verbose", "--verbose"},
    {"--debug-tree", "--debug-tree"},
    {"--play-cue", "--play-cue SHEET CUE"},
    {"--acf", "--acf FILE"},
    {"--play-seconds", "--play-seconds N (1-3600, with --play-cue)"},
    {"--language", "--language english|japanese|french|schinese|tchinese"},
    {"--script", "--script GROUP/NAME"},
    {"--trace-script", "--trace-script"},
    {"--mode", "--mode N (a game mode 0-18)"},
    {"--debug-menu-level", "--debug-menu-level N (a whole number)"},
    {"--input", "--input FILE"},
    {"--help", "--help"},
    {"--minigame-skip", "--minigame-skip"},
    {"--screenshot-on", "--screenshot-on TEXT (with --screenshot PATH)"},
    {"--screenshot-after", "--screenshot-after N (logic frames after --screenshot-on's event)"},
    {"--no-light-pass", "--no-light-pass"},
    {"--show-collision", "--show-collision"},
    {"--still-stages", "--still-stages"},
    {"--trace-world", "--trace-world"},
    {"--unpaced", "--unpaced (headless)"},
};

const char* UsageOf(const char* name) {
  for (const OptionUsage& option : kOptions)
    if (std::strcmp(option.name, name) == 0) return option.usage;
  return name;
}

// A known option the mistyped one is a shortening or a lengthening of, by one
// or two letters ("--frame" for "--frames"); null when none is that close.
const char* CloseOption(const char* typed) {
  const size_t length = std::strlen(typed);
  for (const OptionUsage& option : kOptions) {
    const size_t known = std::strlen(option.name);
    const size_t shorter = known < length ? known : length;
    const size_t difference = known > length ? known - length : length - known;
    if (difference <= 2 && shorter >= 4 && std::strncmp(option.name, typed, shorter) == 0) return option.name;
  }
  return nullptr;
}

std::string Quoted(const char* text) { return std::string("\"") + text + "\""; }

// A whole number in [low, high]; false for anything else ("60x", "", "1e3").
bool ParseWhole(const char* text, long low, long high, long* out) {
  if (text == nullptr || *text == '\0') return false;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (*end != '\0' || value < low || value > high) return false;
  *out = value;
  return true;
}

// A file name after an option; the next option in its place ("--screenshot
// --headless") means the name was left out.
bool IsPathValue(const char* text) { return text != nullptr && *text != '\0' && std::strncmp(text, "--", 2) != 0; }

}  // namespace

bool ParseCommandLine(int argc, char** argv, CommandLine* out, std::string* error) {
  auto refuse = [&](const std::string& problem, const char* option) {
    *error = problem + "; usage: " + UsageOf(option);
    return false;
  };
  for (int i = 1; i < argc && argv[i] != nullptr; ++i) {
    const char* arg = argv[i];
    // The game's own options: the engine reads them again from the command line.
    if (std::strcmp(arg, "-dir") == 0) {
      if (i + 1 < argc) ++i;  // the host root, whatever it looks like
      continue;
    }
    if (std::strncmp(arg, "--override_host_root=", 21) == 0) continue;

    std::string story_error;
    const int taken = ParseStoryOption(argc, argv, i, &out->game, &story_error);
    if (taken < 0) return refuse(story_error, "--script");
    if (taken > 0) {
      i += taken - 1;
      continue;
    }

    // The value after an option that takes one; null when the line ends.
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    auto missing = [&]() { return refuse(std::string(arg) + " needs a value", arg); };
    auto wrong = [&](const char* what) {
      return refuse(std::string(arg) + " takes " + what + ", not " + Quoted(value), arg);
    };

    if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
      out->help = true;
    } else if (std::strcmp(arg, "--headless") == 0) {
      out->headless = true;
    } else if (std::strcmp(arg, "--verbose") == 0) {
      out->verbose = true;
    } else if (std::strcmp(arg, "--debug-tree") == 0) {
      out->debug_tree = true;
    } else if (std::strcmp(arg, "--minigame-skip") == 0) {
      out->game.minigame_skip = true;
    } else if (std::strcmp(arg, "--no-light-pass") == 0) {
      out->game.no_light_pass = true;
    } else if (std::strcmp(arg, "--show-collision") == 0) {
      out->game.show_collision = true;
    } else if (std::strcmp(arg, "--still-stages") == 0) {
      out->game.still_stages = true;
    } else if (std::strcmp(arg, "--trace-world") == 0) {
      out->game.trace_world = true;
    } else if (std::strcmp(arg, "--unpaced") == 0) {
      // Nobody could watch or play a game that runs as fast as it can.
      out->game.unpaced = true;
      out->headless = true;
    } else if (std::strcmp(arg, "--frames") == 0) {
      if (value == nullptr) return missing();
      if (!ParseWhole(value, 0, INT32_MAX, &out->frames)) return wrong("a whole number of frames");
      ++i;
    } else if (std::strcmp(arg, "--mode") == 0 || std::strcmp(arg, "--debug-menu-level") == 0) {
      if (value == nullptr) return missing();
      const bool is_mode = std::strcmp(arg, "--mode") == 0;
      long n = 0;
      if (!ParseWhole(value, is_mode ? 0 : INT32_MIN, is_mode ? 18 : INT32_MAX, &n))
        return wrong(is_mode ? "a mode 0-18" : "a whole number");
      (is_mode ? out->game.start_mode : out->game.debug_menu_level) = static_cast<int32_t>(n);
      ++i;
    } else if (std::strcmp(arg, "--gpu") == 0) {
      if (value == nullptr) return missing();
      if (std::strcmp(value, "null") == 0) {
        out->game.gpu = platform::GpuBackendKind::kNull;
      } else if (std::strcmp(value, "vulkan") == 0) {
        out->game.gpu = platform::GpuBackendKind::kVulkan;
      } else {
        return wrong("null or vulkan");
      }
      ++i;
    } else if (std::strcmp(arg, "--language") == 0) {
      if (value == nullptr) return missing();
      if (StorefrontLanguageCode(value) == kStorefrontLanguageNone)
        return wrong("a language the game has (english, japanese, french, schinese, tchinese)");
      out->game.language = value;
      ++i;
    } else if (std::strcmp(arg, "--screenshot") == 0 || std::strcmp(arg, "--acf") == 0 ||
               std::strcmp(arg, "--audio-out") == 0) {
      if (!IsPathValue(value)) return missing();
      if (std::strcmp(arg, "--acf") == 0) {
        out->settings = value;
      } else if (std::strcmp(arg, "--audio-out") == 0) {
        out->game.audio_out = value;
      } else {
        out->screenshot = value;
      }
      ++i;
    } else if (std::strcmp(arg, "--screenshot-on") == 0) {
      if (value == nullptr || *value == '\0') return missing();
      out->screenshot_on = value;
      ++i;
    } else if (std::strcmp(arg, "--screenshot-after") == 0) {
      if (value == nullptr) return missing();
      if (!ParseWhole(value, 0, INT32_MAX, &out->screenshot_after)) return wrong("a whole number of logic frames");
      ++i;
    } else if (std::strcmp(arg, "--play-cue") == 0) {
      if (i + 2 >= argc) return refuse("--play-cue needs a cue sheet and a cue", arg);
      out->cue_sheet = argv[++i];
      out->cue = argv[++i];
    } else if (std::strcmp(arg, "--play-seconds") == 0) {
      if (value == nullptr) return missing();
      if (!ParseWhole(value, 1, 3600, &out->play_seconds)) return wrong("a whole number of seconds 1-3600");
      ++i;
    } else if (std::strcmp(arg, "--input") == 0) {
      if (!IsPathValue(value)) return missing();
      std::string script_error;
      if (!LoadInputScript(value, &out->input, &script_error)) {
        *error = "--input " + script_error;
        return false;
      }
      out->scripted_input = true;
      ++i;
    } else if (arg[0] == '-') {
      std::string problem = "unknown option " + Quoted(arg);
      if (const char* close = CloseOption(arg)) problem += " (did you mean " + std::string(close) + "?)";
      *error = problem + "; q7 --help lists the options";
      return false;
    } else {
      *error = "unexpected argument " + Quoted(arg) + " (options begin with -); q7 --help lists the options";
      return false;
    }
  }
  // The event only says when to take the picture; the picture needs its file.
  if (!out->screenshot_on.empty() && out->screenshot.empty())
    return refuse("--screenshot-on needs --screenshot PATH for its picture", "--screenshot-on");
  if (out->play_seconds > 0 && out->cue_sheet == nullptr)
    return refuse("--play-seconds limits --play-cue's play, and there is none", "--play-seconds");
  if (out->screenshot_after > 0 && out->screenshot_on.empty())
    return refuse("--screenshot-after counts from --screenshot-on's event, and there is none", "--screenshot-after");
  // Runs made for tests end by themselves and play no player's game: the
  // player's settings are read, never written.
  if (out->scripted_input || out->frames >= 0 || out->game.unpaced || !out->screenshot_on.empty())
    out->game.write_config = false;
  return true;
}

KtLogLevel RunLogLevel(const CommandLine& line) { return line.verbose ? KtLogLevel::kInfo : KtLogLevel::kWarning; }

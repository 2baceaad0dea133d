#pragma once
// The game binary's command line. The game's own two options keep the rules
// the engine reads them by ("-dir" takes the next argument whatever it is, or
// nothing when it is the last; "--override_host_root=" carries its value);
// every other argument must be one of ours with a value of the right kind.
// Anything else is refused before anything starts, with one line naming the
// option and how it is used, and the program ends with status 2.
#include <string>
#include <vector>

#include "app/game.h"
#include "kernel/log.h"
#include "platform/input_device.h"

struct CommandLine {
  GameOptions game;
  long frames = -1;  // -1: until the window is closed
  std::string screenshot;
  // --screenshot-on TEXT: the picture is taken on the first frame drawn after
  // a reported event containing TEXT, and the run ends there.
  std::string screenshot_on;
  // --screenshot-after N: with --screenshot-on, the picture N logic frames
  // after the event instead.
  long screenshot_after = 0;
  bool headless = false;
  bool verbose = false;
  bool debug_tree = false;
  bool help = false;
  // --play-cue SHEET CUE [--acf FILE]
  const char* cue_sheet = nullptr;
  const char* cue = nullptr;
  const char* settings = nullptr;
  // --play-seconds N: the cue stops after N seconds (0: the player's own limit).
  long play_seconds = 0;
  // --input FILE, read while parsing so that a bad script stops the start too.
  std::vector<platform::ScriptedPress> input;
  bool scripted_input = false;
};

// Fills `out` from argv[1..argc-1]; false with the refusal in `error` (one
// line without the program's name, e.g. "unknown option \"--frame\" ...").
bool ParseCommandLine(int argc, char** argv, CommandLine* out, std::string* error);

// The log level of a run: warnings and errors always reach the player (a
// language without its archive, a damaged config.txt, a refused save);
// --verbose adds the informational lines.
KtLogLevel RunLogLevel(const CommandLine& line);

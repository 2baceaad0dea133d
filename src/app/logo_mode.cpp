// Mode 0: the logo.
#include "app/mode_run_loop.h"
#include "shell/mode_dispatcher.h"
#include "shell/save_options.h"

void RunLogoMode() {
  // The logo waits for the start-up to end (boot state 3) and for its task.
  RunMode(kGameModeLogo, [] {
    if (ModeBootState() < 3 || CurrentModeTask() == nullptr) return false;
    const char* script = ModeEnvironment().start_script;
    if (script != nullptr && script[0] != '\0') {
      // A story started from the command line has nobody at the buttons
      // (tests, headless runs): its message window advances by itself.
      StartNewGameStory(script);
      SaveOptions::SetAutoMode(1);
    } else {
      SetGameMode(kGameModeTitle);
    }
    return true;
  });
}

// Mode 0: the logo.
#include "app/mode_run_loop.h"
#include "shell/mode_dispatcher.h"

void RunLogoMode() {
  // The logo waits for the start-up to end (boot state 3) and for its task.
  RunMode(kGameModeLogo, [] {
    if (ModeBootState() < 3 || CurrentModeTask() == nullptr) return false;
    const char* script = ModeEnvironment().start_script;
    if (script != nullptr && script[0] != '\0') {
      StartNewGameStory(script);
    } else {
      SetGameMode(kGameModeTitle);
    }
    return true;
  });
}

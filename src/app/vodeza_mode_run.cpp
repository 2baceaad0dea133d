// Mode 5: the second story line's menu.
#include "app/vodeza_mode_run.h"

#include "app/mode_run_loop.h"
#include "media/pad_input_manager.h"
#include "menus/vodeza_mode_screen.h"
#include "menus/vodeza_top_menu.h"
#include "shell/mode_dispatcher.h"

void VodezaModeRun::Start() { screen_.Start(); }

bool VodezaModeRun::Step() { return Step(ReadVodezaMenuInput(PadInputManager::GetInstance())); }

bool VodezaModeRun::Step(const VodezaMenuInput& input) {
  screen_.Update();
  switch (state_) {
    case 0:
      if (screen_.IsReady()) state_ = 1;
      return false;
    case 1:
      menu_.Start();
      state_ = 2;
      return false;
    default:
      break;
  }
  switch (menu_.Step(input)) {
    case VodezaTopMenu::kNewGame:
      SetStoryStartScript(kVodezaNewScript);
      SetGameMode(kGameModeStory);
      return true;
    case VodezaTopMenu::kContinue:
      SetStoryStartScript(kVodezaContinue);
      SetGameMode(kGameModeStory);
      return true;
    case VodezaTopMenu::kBack:
      SetTitleMenuCursor(1, kGameModeVodeza);
      SetGameMode(kGameModeTitle);
      return true;
    default:
      return false;
  }
}

void RunVodezaMode() {
  VodezaModeScreen screen;
  VodezaTopMenu menu(&ModeTaskRoot);
  VodezaModeRun run(screen, menu);
  run.Start();
  RunMode(kGameModeVodeza, [&run] { return run.Step(); });
  // After the kill and the draw list: the screen's flash, then the menu's panel.
  screen.ReleaseFlash();
  menu.ReleaseFlash();
}

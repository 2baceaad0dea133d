// Mode 5: the second story line's menu.
#include "app/vodeza_mode_run.h"

#include "app/mode_run_loop.h"
#include "app/vodeza_title_run.h"
#include "flash/game_flash_manager.h"
#include "media/pad_input_manager.h"
#include "menus/vodeza_mode_screen.h"
#include "menus/vodeza_title_screen.h"
#include "menus/vodeza_top_menu.h"
#include "menus/vodeza_window.h"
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
  return SetVodezaNextMode(menu_.Step(input));
}

bool SetVodezaNextMode(int32_t answer) {
  switch (answer) {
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
  // The date mode's title and its confirmation window (vodeza_title_run.h);
  // without a flash manager nothing loads and the mode goes back to the title.
  FlashSlots& flash = GameFlashManager::GetSlots();
  GameVodezaTitleHost host;
  VodezaWindow window(flash, host);
  VodezaTitleScreen title(flash, host, window);
  VodezaTitleRun run(window, title);
  run.Start();
  RunMode(kGameModeVodeza, [&run] { return run.Step(ReadVodezaInput(PadInputManager::GetInstance())); });
  title.Release();
  window.Close();
}

// Mode 13: the prize machine of the extras. It fades out, runs the machine
// to its end (the machine waits on its own frames) and fades back in to the
// extras menu on the machine's entry.
#include "app/mode_run_loop.h"
#include "casino/prize_machine_game.h"
#include "menus/extra_common_bg.h"
#include "menus/extra_menu.h"
#include "postprocess/fade_screen_manager.h"
#include "shell/mode_dispatcher.h"

namespace {

constexpr float kFadeOutSpeed = 2.0f;
constexpr float kFadeInSpeed = 1.0f;

void PlayBackground(const char* label) {
  if (ExtraCommonBg* bg = ExtraCommonBg::GetInstance()) bg->PlayLabel(label);
}

}  // namespace

void RunTwirlboxMode() {
  FadeScreenManager* fade = FadeScreenManager::GetInstance();
  int32_t state = 0;
  RunMode(kGameModeTwirlbox, [&] {
    bool done = false;
    switch (state) {
      case 0:
        // Started with "--mode N", the mode waits for the end of the start-up.
        if (ModeBootState() >= 3) state = 1;
        break;
      case 1:
        fade->Start(FadeScreenManager::kOut, FadeScreenManager::kBlack, kFadeOutSpeed);
        state = 3;
        break;
      case 3:
        if (fade->IsFading() != 0) break;
        PlayBackground("fl_stop");
        state = 4;
        break;
      case 4:
        PrizeMachineGame();
        state = 5;
        break;
      case 5:
        if (fade->IsFading() != 0) break;
        fade->Start(FadeScreenManager::kIn, FadeScreenManager::kBlack, kFadeInSpeed);
        PlayBackground("fl_wait");
        state = 6;
        break;
      case 6:
        if (fade->IsFading() != 0) break;
        SetExtraMenuCursor(ExtraMenu::kPrizeMachine, IsPrizeMachineChanged());
        SetGameMode(kGameModeExtra);
        done = true;
        break;
    }
    if (ExtraCommonBg* bg = ExtraCommonBg::GetInstance()) bg->Update();
    return done;
  });
}

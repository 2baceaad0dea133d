#include "app/faded_extras_mode.h"

#include "app/mode_run_loop.h"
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

void RunFadedExtrasMode(int32_t mode, int32_t extras_item, ExtrasSideGame& game) {
  // Started with "--mode N", the mode waits for the end of the start-up.
  if (!WaitForStartUpEnd()) return;
  FadeScreenManager* fade = FadeScreenManager::GetInstance();
  enum class State { kFadeOut, kFadingOut, kGame, kFadeIn, kFadingIn };
  State state = State::kFadeOut;
  RunMode(mode, [&] {
    bool done = false;
    switch (state) {
      case State::kFadeOut:
        fade->Start(FadeScreenManager::kOut, FadeScreenManager::kBlack, kFadeOutSpeed);
        state = State::kFadingOut;
        break;
      case State::kFadingOut:
        if (fade->IsFading() != 0) break;
        PlayBackground("fl_stop");
        state = game.Start() ? State::kGame : State::kFadeIn;
        break;
      case State::kGame:
        if (game.Step()) state = State::kFadeIn;
        break;
      case State::kFadeIn:
        if (fade->IsFading() != 0) break;
        fade->Start(FadeScreenManager::kIn, FadeScreenManager::kBlack, kFadeInSpeed);
        PlayBackground("fl_wait");
        state = State::kFadingIn;
        break;
      case State::kFadingIn:
        if (fade->IsFading() != 0) break;
        SetExtraMenuCursor(extras_item, game.Changed());
        SetGameMode(kGameModeExtra);
        done = true;
        break;
    }
    if (ExtraCommonBg* bg = ExtraCommonBg::GetInstance()) bg->Update();
    return done;
  });
}

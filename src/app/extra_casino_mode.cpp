// Mode 12: the casino of the extras. It fades out, runs the casino's script
// ("gallery/casino_00" at "lab_Top") to its end and fades back in to the
// extras menu on the casino's entry, telling the menu whether the casino
// changed anything (experience gained, or a prize exchanged or paid out).
#include "app/mode_run_loop.h"
#include "menus/extra_common_bg.h"
#include "menus/extra_menu.h"
#include "postprocess/fade_screen_manager.h"
#include "script/wrd_script_manager.h"
#include "shell/mode_dispatcher.h"
#include "shell/save_data.h"

namespace {

constexpr const char* kCasinoScript = "gallery/casino_00";
constexpr const char* kCasinoLabel = "lab_Top";
constexpr float kFadeOutSpeed = 2.0f;
constexpr float kFadeInSpeed = 1.0f;

void PlayBackground(const char* label) {
  if (ExtraCommonBg* bg = ExtraCommonBg::GetInstance()) bg->PlayLabel(label);
}

}  // namespace

void RunExtraCasinoMode() {
  ClearCasinoChanged();
  FadeScreenManager* fade = FadeScreenManager::GetInstance();
  int32_t state = 0;
  int32_t experience = 0;
  bool running = false;
  RunMode(kGameModeExtraCasino, [&] {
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
        ClearCasinoChanged();
        experience = SaveData::GetExperience();
        if (WrdScriptManager* scripts = WrdScriptManager::GetInstance())
          running = scripts->StartTemporaryRun(kCasinoScript, kCasinoLabel);
        SetStoryStartScript("casino");
        // A script that cannot be started has logged why; the casino ends.
        state = running ? 4 : 5;
        break;
      case 4:
        if (WrdScriptManager* scripts = WrdScriptManager::GetInstance(); scripts != nullptr && scripts->Step() != 0)
          break;
        if (WrdScriptManager* scripts = WrdScriptManager::GetInstance()) scripts->StopRun();
        running = false;
        state = 5;
        break;
      case 5:
        if (fade->IsFading() != 0) break;
        fade->Start(FadeScreenManager::kIn, FadeScreenManager::kBlack, kFadeInSpeed);
        PlayBackground("fl_wait");
        state = 7;
        break;
      case 7:
        if (fade->IsFading() != 0) break;
        SetExtraMenuCursor(ExtraMenu::kCasino, SaveData::GetExperience() != experience ? 1 : IsCasinoChanged());
        SetGameMode(kGameModeExtra);
        done = true;
        break;
    }
    if (ExtraCommonBg* bg = ExtraCommonBg::GetInstance()) bg->Update();
    return done;
  });
  // Quitting in the middle of the script still ends its run.
  if (running)
    if (WrdScriptManager* scripts = WrdScriptManager::GetInstance()) scripts->StopRun();
}

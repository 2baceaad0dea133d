// Mode 12: the casino of the extras. It fades out, runs the casino's script
// ("gallery/casino_00" at "lab_Top") to its end and fades back in to the
// extras menu on the casino's entry, telling the menu whether the casino
// changed anything (experience gained, or a prize exchanged or paid out).
#include "app/faded_extras_mode.h"
#include "app/mode_run_loop.h"
#include "menus/extra_menu.h"
#include "save/save_data.h"
#include "script/wrd_script_manager.h"
#include "shell/mode_dispatcher.h"

namespace {

constexpr const char* kCasinoScript = "gallery/casino_00";
constexpr const char* kCasinoLabel = "lab_Top";

class CasinoSideGame final : public ExtrasSideGame {
 public:
  bool Start() override {
    ClearCasinoChanged();
    experience_ = SaveData::GetExperience();
    if (WrdScriptManager* scripts = WrdScriptManager::GetInstance())
      running_ = scripts->StartTemporaryRun(kCasinoScript, kCasinoLabel);
    SetStoryStartScript("casino");
    // A script that cannot be started has logged why; the casino ends.
    return running_;
  }
  bool Step() override {
    if (WrdScriptManager* scripts = WrdScriptManager::GetInstance(); scripts != nullptr && scripts->Step() != 0)
      return false;
    StopRun();
    return true;
  }
  int32_t Changed() override { return SaveData::GetExperience() != experience_ ? 1 : IsCasinoChanged(); }
  void StopRun() {
    if (!running_) return;
    if (WrdScriptManager* scripts = WrdScriptManager::GetInstance()) scripts->StopRun();
    running_ = false;
  }

 private:
  int32_t experience_ = 0;
  bool running_ = false;
};

}  // namespace

void RunExtraCasinoMode() {
  ClearCasinoChanged();
  CasinoSideGame game;
  RunFadedExtrasMode(kGameModeExtraCasino, ExtraMenu::kCasino, game);
  // Quitting in the middle of the script still ends its run.
  game.StopRun();
}

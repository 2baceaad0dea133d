// Mode 1: the title.
#include "app/mode_run_loop.h"
#include "flash/game_flash_manager.h"
#include "shell/mode_dispatcher.h"

namespace {

// The title screen's flash movie: it comes in ("fl_in") once loaded, then
// waits ("fl_wait") for as long as the title stays. A package that cannot
// be had leaves the title without a picture, never stuck.
class TitleScreen {
 public:
  static constexpr const char* kPackage = "flash/title/title_menu.ktc";
  static constexpr int32_t kLoadGroup = 10;
  static constexpr int32_t kLayer = -1;  // full screen, under the loading screen and fades

  void Step() {
    GameFlashManager* flash = GameFlashManager::GetInstance();
    if (flash == nullptr) return;
    switch (stage_) {
      case Stage::kStart:
        slot_ = flash->Load(kPackage, kLoadGroup, -1);
        stage_ = slot_ >= 0 ? Stage::kLoading : Stage::kShown;
        break;
      case Stage::kLoading:
        if (flash->IsFailed(slot_)) {
          Release();
          stage_ = Stage::kShown;
        } else if (flash->IsLoaded(slot_)) {
          flash->SetLayer(slot_, kLayer);
          flash->GotoLabelName(slot_, "fl_in", 1);
          stage_ = Stage::kComingIn;
        }
        break;
      case Stage::kComingIn:
        if (flash->IsPlayEnd(slot_)) {
          flash->GotoLabelName(slot_, "fl_wait", 1);
          stage_ = Stage::kShown;
        }
        break;
      case Stage::kShown:
        break;
    }
  }
  void Release() {
    if (GameFlashManager* flash = GameFlashManager::GetInstance(); flash != nullptr && slot_ >= 0) flash->Release(slot_);
    slot_ = -1;
  }

 private:
  enum class Stage { kStart, kLoading, kComingIn, kShown };
  Stage stage_ = Stage::kStart;
  int32_t slot_ = -1;
};

}  // namespace

void RunTitleMode() {
  // The title menu is what the player leaves the game from: it stays. Until
  // its menu exists, decide starts a new game at the prologue.
  TitleScreen screen;
  RunMode(kGameModeTitle, [&screen] {
    screen.Step();
    if (!IsDecidePressed()) return false;
    StartNewGameStory(kNewGameScript);
    return true;
  });
  screen.Release();
}


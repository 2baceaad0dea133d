// Mode 2: the extras menu.
#include "app/mode_run_loop.h"
#include "casino/prize_machine_game.h"
#include "media/pad_input_manager.h"
#include "menus/extra_common_bg.h"
#include "menus/extra_common_list.h"
#include "menus/extra_menu.h"
#include "menus/menu_pad_input.h"
#include "postprocess/fade_screen_manager.h"
#include "shell/mode_dispatcher.h"

int32_t ExtraMenuNextMode(int32_t entry_type) {
  static constexpr int32_t kModes[ExtraMenu::kEntryCount] = {
      kGameModeEventGallery, kGameModeMovieGallery, kGameModeArtWorkGallery, kGameModeSoundGallery,
      kGameModeTwirlbox,     kGameModeExtraCasino,  kGameModeShinmitsuEvent,
  };
  return entry_type >= 0 && entry_type < ExtraMenu::kEntryCount ? kModes[entry_type] : kGameModeTitle;
}

void RunExtraMode() {
  ExtraMenu menu;
  // The background and the list stay while the player moves between the
  // extras and their screens; leaving to the title lets them go.
  ExtraCommonBg* bg = ExtraCommonBg::Create();
  if (!bg->IsReady() && !bg->IsLoading()) bg->Load();
  ExtraCommonList* list = ExtraCommonList::Create();
  if (!list->IsLoaded()) list->Load();
  int32_t state = 0;
  RunMode(kGameModeExtra, [&] {
    bool done = false;
    switch (state) {
      case 0:
        // Started with "--mode 2", the mode may come before the start-up has
        // loaded the tables the extras read.
        if (ModeBootState() >= 3 && bg->IsReady() && FadeScreenManager::GetInstance()->IsFading() == 0) state = 1;
        break;
      case 1: {
        bg->Show();
        int32_t item = 0;
        int32_t value = 0;
        GetExtraMenuCursor(&item, &value);
        menu.Open(item, value);
        state = 2;
        break;
      }
      default:
        switch (menu.Step(ReadMenuPadInput(PadInputManager::GetInstance()))) {
          case ExtraMenu::kEntryChosen:
            SetGameMode(ExtraMenuNextMode(menu.GetEntryType()));
            done = true;
            break;
          case ExtraMenu::kBack:
            SetGameMode(kGameModeTitle);
            ResetPrizeMachineChanged();
            ExtraCommonBg::Delete();
            ExtraCommonList::GetInstance()->Release();
            ExtraCommonList::Delete();
            bg = nullptr;
            list = nullptr;
            done = true;
            break;
          default:
            break;
        }
        break;
    }
    if (bg != nullptr) bg->Update();
    if (list != nullptr) list->Update();
    return done;
  });
}

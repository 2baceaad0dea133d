// Mode 1: the title.
#include "app/mode_run_loop.h"
#include "casino/prize_machine_game.h"
#include "media/pad_input_manager.h"
#include "menus/menu_pad_input.h"
#include "menus/title_menu.h"
#include "shell/mode_dispatcher.h"

int32_t TitleMenuNextMode(int32_t item) {
  switch (item) {
    case TitleMenu::kItemSuccess:
      return kGameModeSuccess;
    case TitleMenu::kItemRpg:
      return kGameModeRpg;
    case TitleMenu::kItemVodeza:
      return kGameModeVodeza;
    default:
      return kGameModeExtra;
  }
}

void RunTitleMode() {
  TitleMenu menu;
  int32_t frame = 0;
  RunMode(kGameModeTitle, [&menu, &frame] {
    // The first frame lets the mode's task come; the second opens the menu.
    if (++frame == 1) return false;
    if (frame == 2) {
      int32_t group = 0;
      int32_t item = 0;
      GetTitleMenuCursor(&group, &item);
      menu.Open(group, item);
      return false;
    }
    switch (menu.Step(ReadMenuPadInput(PadInputManager::GetInstance()))) {
      case TitleMenu::kItemChosen: {
        const int32_t item = menu.GetItem();
        int32_t group = 0;
        int32_t old_item = 0;
        GetTitleMenuCursor(&group, &old_item);
        SetTitleMenuCursor(group, item);
        if (item == TitleMenu::kItemExtras) {
          // The extras open fresh from the title.
          ResetPrizeMachineChanged();
          SetExtraMenuCursor(0, 0);
        }
        SetGameMode(TitleMenuNextMode(item));
        return true;
      }
      case TitleMenu::kStoryStart:
        SetStoryStartScript(menu.GetScriptName());
        SetGameMode(kGameModeStory);
        return true;
      default:
        return false;
    }
  });
}

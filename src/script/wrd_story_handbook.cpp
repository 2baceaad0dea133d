// The handbook over the story: the player opens it with the X button where
// the story lets them (free control of the scene, or a settled line), the
// story stands still while it is open, and when it closes the story goes on,
// or jumps to the map the player chose in it.
#include <cstring>

#include "media/pad_input_manager.h"
#include "menus/handbook_system_page.h"
#include "menus/menu_pad_input.h"
#include "menus/techou_menu.h"
#include "save/save_data.h"
#include "script/wrd_script_manager.h"
#include "script/wrd_sound_output.h"
#include "script/wrd_story_run.h"
#include "world/stage/bg_model.h"
#include "world/exploration/tansaku_manager.h"
#include "world/managers/world_managers.h"

namespace {

bool IsButtonXTrigger() {
  const PadInputManager* input = PadInputManager::GetInstance();
  return input != nullptr && input->IsButtonXTrigger() != 0;
}

}  // namespace

bool WrdStoryRun::OpenHandbook() {
  if (manager_.Scene().GetTechouMenu() == nullptr || _Working() == nullptr) return false;
  // A stage still being asked ahead waits while the handbook is open; the
  // close asks for it again.
  BgModel* stage = BgModel::GetInstance();
  if (stage != nullptr && stage->GetPreloadName()[0] != '\0') {
    stage->CancelPreload();
    preload_cancelled = 1;
  }
  manager_.StoreProgramWorldHeroPosition();
  // The item page starts at the last truth bullet shown (the field may fill
  // its 32 bytes without a terminator).
  char item[sizeof(_Working()->last_ktd_name) + 1] = {};
  std::memcpy(item, _Working()->last_ktd_name, sizeof(_Working()->last_ktd_name));
  manager_.Scene().GetTechouMenu()->SetLastItemName(item);
  manager_.Scene().GetTechouMenu()->Open(TechouMenu::kPageNormal, 0);
  handbook_open = 1;
  SetWorldPaused(true);
  WrdGetSoundOutput()->PauseSeAndVoices(1);
  // (The program world's other characters keep no stored positions yet: only
  // the hero's is stored above.)
  return true;
}

void WrdStoryRun::RestartCancelledPreload() {
  if (preload_cancelled == 0) return;
  preload_cancelled = 0;
  if (manager_.GetPreloadedMap()[0] == '\0') return;
  if (BgModel* stage = BgModel::GetInstance()) stage->Preload(manager_.GetPreloadedMap());
}

int32_t WrdStoryRun::StepHandbook() {
  if (manager_.Scene().GetTechouMenu() == nullptr || handbook_open == 0 || _Working() == nullptr) return 0;
  // The system page first: the handbook stays open while it does.
  if (HandbookSystemPage* page = manager_.Scene().GetTechouMenu()->GetSystemPage()) {
    const int32_t report = page->Step(ReadMenuPadInput(PadInputManager::GetInstance()));
    if (report == HandbookSystemPage::kSaveChosen) {
      manager_.StoreState(0);
      SaveData::CopyLiveToSaved();
      page->StartSave();
      return 1;
    }
    if (report == HandbookSystemPage::kChoosing || report == HandbookSystemPage::kBusy) return 1;
    if (report == HandbookSystemPage::kLoaded) {
      // The loaded save is the checkpoint now, so the run's end keeps it;
      // the story loop then continues it.
      SaveData::CopyLiveToSaved();
      manager_.Scene().GetTechouMenu()->left_story = 1;
    }
    manager_.Scene().GetTechouMenu()->CloseSystemPage();
  }
  manager_.Scene().GetTechouMenu()->Update();
  if (manager_.Scene().GetTechouMenu()->left_story != 0) {
    // The player left the story from the handbook: nothing of it keeps sounding.
    manager_.Scene().GetTechouMenu()->left_story = 0;
    handbook_open = 0;
    SetWorldPaused(false);
    _EndStory();
    WrdSoundOutput* sound = WrdGetSoundOutput();
    sound->PauseSeAndVoices(0);
    sound->StopAllVoices();
    sound->StopAllSe();
    return 1;
  }
  // A map chosen while exploring freely: the player's place is taken over now
  // (the map jump then does not send the controller back to its start).
  const int32_t map = manager_.Scene().GetTechouMenu()->GetSelectedMap();
  TansakuManager* tansaku = TansakuManager::GetInstance();
  if (map >= 0 && tansaku != nullptr && tansaku->IsFreeMove() != 0 && player_applied == 0) {
    tansaku->ApplyPlayer();
    player_applied = 1;
  }
  if (manager_.Scene().GetTechouMenu()->IsOpen() != 0) return 1;
  SetWorldPaused(false);
  RestartCancelledPreload();
  WrdSoundOutput* sound = WrdGetSoundOutput();
  if (map >= 0) {
    const int16_t map_before = _Working()->map_id;
    MapJump(map, manager_.Scene().GetTechouMenu()->GetSelectedChoice());
    handbook_open = 0;
    // The same map goes on with its sounds; another map starts silent.
    sound->PauseSeAndVoices(0);
    if (_Working()->map_id != map_before) {
      sound->StopAllVoices();
      sound->StopAllSe();
    }
    return 1;
  }
  handbook_open = 0;
  sound->PauseSeAndVoices(0);
  UpdateScene();
  return 1;
}

int32_t WrdStoryRun::OpenHandbookByButton() {
  if (manager_.Scene().GetTechouMenu() == nullptr || manager_.Scene().GetTechouMenu()->IsOpen() != 0 ||
      handbook_open != 0 || _Working() == nullptr)
    return 0;
  if (!IsButtonXTrigger()) return 0;
  if (manager_.IsHandbookAllowed() != 1 || manager_.IsInputBlocked() != 0) return 0;
  const int32_t kind = _Working()->GetWork(WrdScriptManager::kWorkMode);
  const TansakuManager* tansaku = TansakuManager::GetInstance();
  bool may = false;
  if (kind == 4) {
    may = manager_.IsPlayerControl() != 0;
  } else if (kind == 1 || kind == 3) {
    may = manager_.IsPlayerControl() != 0 && tansaku != nullptr && tansaku->IsFreeMove() != 0;
  }
  // Or on a line that has settled: the window shown, the characters still.
  if (!may) {
    may = jump_marker == 0 && manager_.Restore().message_restored != 0 && manager_.IsWindowHidden() == 0 &&
          manager_.AreCharaModelsReady() != 0 && manager_.AreCharaAnimTypesDone() != 0;
  }
  if (!may || !OpenHandbook()) return 0;
  // Opened by the player: its system page saves and loads.
  manager_.Scene().GetTechouMenu()->OpenSystemPage();
  return 1;
}

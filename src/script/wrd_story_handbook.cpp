// The handbook over the story: the player opens it with the X button where
// the story lets them (free control of the scene, or a settled line), the
// story stands still while it is open, and when it closes the story goes on,
// or jumps to the map the player chose in it.
#include <cstring>

#include "media/pad_input_manager.h"
#include "menus/techou_menu.h"
#include "script/wrd_script_manager.h"
#include "script/wrd_sound_output.h"
#include "world/bg_model.h"
#include "world/tansaku_manager.h"
#include "world/world_managers.h"

namespace {

bool IsButtonXTrigger() {
  const PadInputManager* input = PadInputManager::GetInstance();
  return input != nullptr && input->IsButtonXTrigger() != 0;
}

}  // namespace

bool WrdScriptManager::OpenHandbook() {
  if (techou_ == nullptr || working_ == nullptr) return false;
  // A stage still being asked ahead waits while the handbook is open; the
  // close asks for it again.
  BgModel* stage = BgModel::GetInstance();
  if (stage != nullptr && stage->IsPreloadIdle() == 0) {
    stage->CancelPreload();
    preload_cancelled = 1;
  }
  StoreProgramWorldHeroPosition();
  // The item page starts at the last truth bullet shown (the field may fill
  // its 32 bytes without a terminator).
  char item[sizeof(working_->last_ktd_name) + 1] = {};
  std::memcpy(item, working_->last_ktd_name, sizeof(working_->last_ktd_name));
  techou_->SetLastItemName(item);
  techou_->Open(TechouMenu::kPageNormal, 0);
  handbook_open = 1;
  SetWorldPaused(true);
  WrdGetSoundOutput()->PauseSeAndVoices(1);
  // (The program world's other characters keep no stored positions yet: only
  // the hero's is stored above.)
  return true;
}

void WrdScriptManager::_RestartCancelledPreload() {
  if (preload_cancelled == 0) return;
  preload_cancelled = 0;
  if (preload_stage_[0] == '\0') return;
  if (BgModel* stage = BgModel::GetInstance()) stage->PreloadStage(preload_stage_);
}

int32_t WrdScriptManager::StepHandbook() {
  if (techou_ == nullptr || handbook_open == 0 || working_ == nullptr) return 0;
  techou_->Update();
  if (techou_->left_story != 0) {
    // The player left the story from the handbook: nothing of it keeps sounding.
    techou_->left_story = 0;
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
  const int32_t map = techou_->GetSelectedMap();
  TansakuManager* tansaku = TansakuManager::GetInstance();
  if (map >= 0 && tansaku != nullptr && tansaku->IsFreeMove() != 0 && player_applied == 0) {
    tansaku->ApplyPlayer();
    player_applied = 1;
  }
  if (techou_->IsOpen() != 0) return 1;
  SetWorldPaused(false);
  _RestartCancelledPreload();
  WrdSoundOutput* sound = WrdGetSoundOutput();
  if (map >= 0) {
    const int16_t map_before = working_->map_id;
    MapJump(map, techou_->GetSelectedChoice());
    handbook_open = 0;
    // The same map goes on with its sounds; another map starts silent.
    sound->PauseSeAndVoices(0);
    if (working_->map_id != map_before) {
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

int32_t WrdScriptManager::OpenHandbookByButton() {
  if (techou_ == nullptr || techou_->IsOpen() != 0 || handbook_open != 0 || working_ == nullptr) return 0;
  if (!IsButtonXTrigger()) return 0;
  if (IsHandbookAllowed() != 1 || IsInputBlocked() != 0) return 0;
  const int32_t kind = working_->GetWork(kWorkMode);
  const TansakuManager* tansaku = TansakuManager::GetInstance();
  bool may = false;
  if (kind == 4) {
    may = IsPlayerControl() != 0;
  } else if (kind == 1 || kind == 3) {
    may = IsPlayerControl() != 0 && tansaku != nullptr && tansaku->IsFreeMove() != 0;
  }
  // Or on a line that has settled: the window shown, the characters still.
  if (!may) {
    may = jump_marker == 0 && message_restored != 0 && IsWindowHidden() == 0 && AreCharaModelsReady() != 0 &&
          AreCharaAnimTypesDone() != 0;
  }
  return may && OpenHandbook() ? 1 : 0;
}

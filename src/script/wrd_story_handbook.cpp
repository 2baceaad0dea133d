// The handbook over the story: the player opens it with the X button where
// the story lets them (free control of the scene, or a settled line), the
// story stands still while it is open, and when it closes the story goes on,
// or jumps to the map the player chose in it.
#include "media/pad.h"
#include "media/pad_input_manager.h"
#include "menus/techou_menu.h"
#include "script/wrd_script_manager.h"
#include "world/bg_model.h"
#include "world/tansaku_manager.h"
#include "world/world_managers.h"

namespace {

constexpr uint32_t kPadX = 0x80;
constexpr int32_t kActionSquare = 12;  // the keyboard's keys for the pad's X

bool IsButtonXTrigger() {
  const PadInputManager* input = PadInputManager::GetInstance();
  if (input == nullptr) return false;
  const KtPad* pad = input->pad();
  return (pad != nullptr && pad->IsTrigger(kPadX)) || input->IsKeyActionTrigger(kActionSquare) != 0;
}

}  // namespace

bool WrdScriptManager::OpenHandbook() {
  if (techou_ == nullptr || working_ == nullptr) return false;
  // The stage asked ahead waits; its name stays for the close.
  if (preload_stage_[0] != '\0') {
    if (BgModel* stage = BgModel::GetInstance()) stage->CancelPreload();
  }
  StoreProgramWorldHeroPosition();
  techou_->Open(TechouMenu::kPageNormal, 0);
  handbook_open = 1;
  SetWorldPaused(true);
  return true;
}

int32_t WrdScriptManager::StepHandbook() {
  if (techou_ == nullptr || handbook_open == 0 || working_ == nullptr) return 0;
  techou_->Update();
  if (techou_->left_story != 0) {
    techou_->left_story = 0;
    handbook_open = 0;
    SetWorldPaused(false);
    _EndStory();
    return 1;
  }
  if (techou_->IsOpen() != 0) return 1;
  SetWorldPaused(false);
  if (preload_stage_[0] != '\0') {
    if (BgModel* stage = BgModel::GetInstance()) stage->PreloadStage(preload_stage_);
  }
  if (techou_->GetSelectedMap() >= 0) {
    MapJump(techou_->GetSelectedMap(), techou_->GetSelectedChoice());
    handbook_open = 0;
    return 1;
  }
  handbook_open = 0;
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

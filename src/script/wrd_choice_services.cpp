// The script-state side of a pick: the choice-label jump of the current depth
// and what it changes in the state, the number variant of exploration, the
// stage preload, and the adventure facade's frame, whose screens report the
// end of a button wait and the player's pick back to the story.
#include <cstdio>

#include "adventure/adv_input.h"
#include "adventure/adv_ui_manager.h"
#include "script/wrd_interpreter.h"
#include "script/wrd_script_manager.h"
#include "trial_hud/trial_hud.h"

namespace {

constexpr int16_t kNoNamePlate = 998;

}  // namespace

uint16_t WrdScriptManager::JumpToChoiceLabel(const char* name) {
  if (working_ == nullptr || interpreter_ == nullptr || working_->depth >= kWrdDepthCount) return 0;
  uint16_t* pc = &working_->pc[working_->depth];
  interpreter_->JumpToChoiceLabel(pc, name);
  working_->interpreter_hold = 0;
  if (IsPlayerControl() != 0) {
    SetPlayerControl(0);
    working_->name_plate[1] = kNoNamePlate;
  }
  return *pc;
}

uint16_t WrdScriptManager::JumpToNumberLabel(int32_t n) {
  char name[16];
  std::snprintf(name, sizeof(name), "%d", n);
  return JumpToChoiceLabel(name);
}

void WrdScriptManager::PreloadMap(int32_t n) {
  if (working_ == nullptr || interpreter_ == nullptr || working_->depth >= kWrdDepthCount) return;
  const char* stage = interpreter_->PreloadChoiceMap(n, working_->pc[working_->depth]);
  // The stage itself starts loading with the stage commands' work; the name
  // is what an interrupted preload restarts from.
  if (stage != nullptr) SetPreloadedMap(stage);
}

void WrdScriptManager::_UpdateStoryScreens() {
  if (adv_ui_ != nullptr) {
    adv_ui_->SetAutoMode(IsAutoMode());
    adv_ui_->Update();
    if (adv_ui_->TakeMessageDone()) SetMessageWaiting(0);
    char pick[AdvChoiceWindow::kPickCapacity];
    if (adv_ui_->TakeChoicePick(pick)) JumpToChoiceLabel(pick);
  }
  if (trial_hud_ != nullptr) {
    const AdvInput input = AdvInput::Read();
    AdvChoiceWindow& choices = trial_hud_->GetChoiceWindow();
    if (choices.IsOpen()) {
      choices.Update(input);
      char pick[AdvChoiceWindow::kPickCapacity];
      if (choices.TakePick(pick)) JumpToChoiceLabel(pick);
    } else if (trial_hud_->GetMessageView().await_button != 0 && (input.decide || IsAutoMode() != 0)) {
      // The trial's message window has no typing of its own yet: decide (or
      // auto mode) ends its button wait at once.
      trial_hud_->SetAwaitButton(0);
      SetMessageWaiting(0);
    }
  }
}

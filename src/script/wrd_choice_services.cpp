// The script-state side of a pick: the choice-label jump of the current depth
// and what it changes in the state, the number variant of exploration, the
// stage preload, and the frame of the story's screens (the adventure facade,
// the trial HUD), which report the end of a button wait and the player's pick
// back to the story.
#include <cstdio>

#include "adventure/adv_ui_manager.h"
#include "script/wrd_block_scans.h"
#include "script/wrd_script_manager.h"
#include "script/wrd_story_run.h"
#include "script_vm/wrd_interpreter.h"
#include "trial_hud/trial_hud.h"

uint16_t WrdScriptManager::JumpToChoiceLabel(const char* name) {
  if (working_ == nullptr || interpreter_ == nullptr || working_->depth >= kWrdDepthCount) return 0;
  uint16_t* pc = &working_->pc[working_->depth];
  WrdJumpToChoiceLabel(*interpreter_, pc, name);
  working_->interpreter_hold = 0;
  if (IsPlayerControl() != 0) {
    SetPlayerControl(0);
    working_->name_plate[WrdScriptState::kPlateChara] = WrdScriptState::kNobody;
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
  const char* stage = WrdPreloadChoiceMap(*interpreter_, n, working_->pc[working_->depth]);
  // The stage itself starts loading with the stage commands' work; the name
  // is what an interrupted preload restarts from.
  if (stage != nullptr) SetPreloadedMap(stage);
}

namespace {

// The adventure screens and the trial's step the same way: a frame, then the
// end of a button wait and a pick back to the story.
template <typename Screens>
bool StepStoryScreens(WrdScriptManager* manager, Screens* screens) {
  if (screens == nullptr) return false;
  screens->SetAutoMode(manager->IsAutoMode());
  screens->Update();
  if (screens->TakeMessageDone()) manager->SetMessageWaiting(0);
  char pick[AdvChoiceWindow::kPickCapacity];
  if (!screens->TakeChoicePick(pick)) return false;
  manager->JumpToChoiceLabel(pick);
  return true;
}

}  // namespace

void WrdStoryRun::_UpdateAdventureScreens() {
  AdvUiManager* adv = manager_.Scene().GetAdvUi();
  if (adv != nullptr && _Working() != nullptr) {
    adv->SetStoryFlags(_Working()->interpreter_hold, backlog_open != 0 || handbook_open != 0);
  }
  // The answered question leaves the window with the pick.
  if (StepStoryScreens(&manager_, adv)) manager_.ClearMessageWindow();
  manager_.UpdateModeScreens();
  manager_.UpdateKinemaOffWait();
}

void WrdStoryRun::_UpdateTrialScreens() {
  StepStoryScreens(&manager_, manager_.Scene().GetTrialHud());
  manager_.UpdateKinemaOffWait();
}

// The program world's scene objects (scene kind 4): the controller between the
// field and the script, made when the scene is built and stepped once a frame
// after the field's player, and the screens the facade of kind 2 runs.
#include <cstdio>
#include <memory>
#include <new>

#include "adventure/adv_ui_manager.h"
#include "flash/game_flash_manager.h"
#include "kernel/log.h"
#include "media/game_sound_manager.h"
#include "media/media_install.h"
#include "media/pad_input_manager.h"
#include "script/wrd_scene_objects.h"
#include "script/wrd_script_manager.h"
#include "trial/prog_world_controller.h"
#include "trial_hud/program_world_ui.h"
#include "world/prog_world/prog_world_manager.h"

void WrdSceneObjects::CreateProgWorldController() {
  if (prog_world_ == nullptr) {
    prog_world_ = new (std::nothrow) ProgWorldController;
    if (prog_world_ == nullptr) {
      KtLog(KtLogLevel::kError, "story: no memory for the program world's controller");
      return;
    }
    prog_world_->Clear();
  }
  prog_world_->state = ProgWorldController::kStateWaitField;
  // The script holds until the field is ready (the controller's first state ends it).
  if (WrdScriptState* state = manager_.GetWorkingState()) state->external_wait = 1;
}

void WrdSceneObjects::DeleteProgWorldController() {
  if (prog_world_ != nullptr && prog_world_->state == ProgWorldController::kStateWaitField) {
    if (WrdScriptState* state = manager_.GetWorkingState()) state->external_wait = 0;
  }
  delete prog_world_;
  prog_world_ = nullptr;
}

void WrdSceneObjects::StepProgWorld() {
  ProgWorldManager* world = ProgWorldManager::GetInstance();
  if (prog_world_ == nullptr || world == nullptr) return;
  ProgWorldManager::PlayerPad pad;
  if (const PadInputManager* input = PadInputManager::GetInstance()) {
    input->GetMoveVector(&pad.x, &pad.y);
    pad.decide = input->IsDecideTrigger(1) != 0;
  }
  // Nothing of the field moves while a menu is over the story.
  if (manager_.Story().backlog_open == 0 && manager_.Story().handbook_open == 0) world->StepPlayer(pad);
  const int32_t before = prog_world_->state;
  prog_world_->Step(*world, prog_world_story_);
  // What the player can do, for the log and scripted input: the field handed
  // over, and who decide would reach as the player walks.
  const ProgWorldChara* hero = world->FindChara(0);
  const bool walking = hero != nullptr && hero->IsPlayerControlled();
  if (prog_world_->state == ProgWorldController::kStatePlayer && before != ProgWorldController::kStatePlayer && walking) {
    KtMediaReport("program world: the player walks");
  }
  int32_t kind = 0, id = -1;
  const int32_t reach = walking && world->FindInReach(&kind, &id) ? kind * 1000 + id : -1;
  if (reach != prog_world_reach_ && reach >= 0) {
    char line[64];
    std::snprintf(line, sizeof(line), "program world: %s %d within reach",
                  kind == ProgWorldManager::kTurnTalk ? "character" : "object", id);
    KtMediaReport(line);
  }
  prog_world_reach_ = reach;
}

void WrdSceneObjects::HandProgWorldBack() {
  if (prog_world_ == nullptr) return;
  prog_world_->go = 1;
  // The field shows whole while the player walks.
  if (adv_ui_ != nullptr && adv_ui_->IsMessageWindowOpen()) adv_ui_->PlayMessageWindowLabel("fl_out");
}

void WrdSceneObjects::SkipProgWorldControl() {
  if (prog_world_ != nullptr) prog_world_->skip_control = 1;
}

void WrdSceneObjects::AddProgramWorldScreens() {
  if (GameSoundManager* sound = GameSoundManager::GetInstance()) prog_world_screens_story_.SetMusic(*sound);
  adv_ui_->SetProgramWorldScreens(
      std::make_unique<ProgramWorldUi>(GameFlashManager::GetSlots(), prog_world_screens_story_));
}

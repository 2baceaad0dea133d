#include "trial_minigames/theory_arming_flash_screen.h"

#include "trial_minigames/theory_arming_param.h"
#include "trial_minigames/theory_arming_status.h"

void TheoryArmingFlashScreen::StartLoad() {
  const TheoryArmingStatus* status = TheoryArmingStatus::Get();
  gauge_.Load();
  time_.Load();
  bg_.Load();
  cutin_.Load(status != nullptr ? status->stage_index : 0);
  rhythm_.Load();
  const int32_t stage = status != nullptr ? status->stage_index : 0;
  enemy_.Load(stage);
  sp_.Load(stage);
  mw_.Load();
}

void TheoryArmingFlashScreen::ShowPlay() {
  const TheoryArmingStatus* status = TheoryArmingStatus::Get();
  bg_.Show();
  time_.Show();
  gauge_.Show(status != nullptr ? status->stage_index : 0);
  rhythm_.Show();
  enemy_.Start();
  sp_.Show();
}

void TheoryArmingFlashScreen::Update() {
  if (TheoryArmingStatus* status = TheoryArmingStatus::Get()) {
    time_.Update(*status);
    gauge_.Update(*status);
    bg_.Update(*status);
    enemy_.Update();
    sp_.Update(*status);
    mw_.Update();
    cutin_.Update();
    rhythm_.Update(*status);
  }
}

void TheoryArmingFlashScreen::AdvanceBackground() {
  if (const TheoryArmingStatus* status = TheoryArmingStatus::Get()) bg_.Advance(*status);
}

void TheoryArmingFlashScreen::FeverOut() {
  if (const TheoryArmingStatus* status = TheoryArmingStatus::Get()) gauge_.FeverOut(*status);
}

void TheoryArmingFlashScreen::FramesIn() {
  gauge_.FrameIn();
  rhythm_.FrameIn();
}

void TheoryArmingFlashScreen::FramesOut() {
  if (const TheoryArmingStatus* status = TheoryArmingStatus::Get()) gauge_.FrameOut(*status);
  rhythm_.FrameOut();
}

void TheoryArmingFlashScreen::OpponentHit() {
  if (const TheoryArmingStatus* status = TheoryArmingStatus::Get()) enemy_.HitReaction(*status);
}

void TheoryArmingFlashScreen::OpponentMove(int32_t move) {
  if (param_ != nullptr) enemy_.StartMove(param_->GetMovePatternTable(), move);
}

void TheoryArmingFlashScreen::OpponentBreak() {
  if (const TheoryArmingStatus* status = TheoryArmingStatus::Get()) enemy_.Break(*status);
}

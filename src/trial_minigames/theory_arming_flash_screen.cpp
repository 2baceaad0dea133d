#include "trial_minigames/theory_arming_flash_screen.h"

#include "trial_minigames/theory_arming_status.h"

void TheoryArmingFlashScreen::StartLoad() {
  const TheoryArmingStatus* status = TheoryArmingStatus::Get();
  gauge_.Load();
  time_.Load();
  bg_.Load();
  cutin_.Load(status != nullptr ? status->stage_index : 0);
  rhythm_.Load();
}

void TheoryArmingFlashScreen::ShowPlay() {
  const TheoryArmingStatus* status = TheoryArmingStatus::Get();
  bg_.Show();
  time_.Show();
  gauge_.Show(status != nullptr ? status->stage_index : 0);
  rhythm_.Show();
}

void TheoryArmingFlashScreen::Update() {
  if (TheoryArmingStatus* status = TheoryArmingStatus::Get()) {
    time_.Update(*status);
    gauge_.Update(*status);
    bg_.Update(*status);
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

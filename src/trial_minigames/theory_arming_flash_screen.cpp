#include "trial_minigames/theory_arming_flash_screen.h"

#include "trial_minigames/theory_arming_status.h"

void TheoryArmingFlashScreen::ShowPlay() {
  const TheoryArmingStatus* status = TheoryArmingStatus::Get();
  gauge_.Show(status != nullptr ? status->stage_index : 0);
  time_.Show();
}

void TheoryArmingFlashScreen::Update() {
  if (const TheoryArmingStatus* status = TheoryArmingStatus::Get()) {
    gauge_.Update(*status);
    time_.Update(*status);
  }
}

void TheoryArmingFlashScreen::FeverOut() {
  if (const TheoryArmingStatus* status = TheoryArmingStatus::Get()) gauge_.FeverOut(*status);
}

void TheoryArmingFlashScreen::FramesOut() {
  if (const TheoryArmingStatus* status = TheoryArmingStatus::Get()) gauge_.FrameOut(*status);
}

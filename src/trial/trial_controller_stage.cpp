// The trial controller's courtroom calls from the story's world commands.
#include <cstdio>

#include "trial/trial_controller.h"

void TrialController::SetCriminalVoice(const char* name) {
  std::snprintf(stage_.criminal_voice, sizeof(stage_.criminal_voice), "%s", name != nullptr ? name : "");
}

void TrialController::StartCameraShake(int32_t camera, int32_t frames, float amplitude) {
  if (camera < 0 || camera >= 3) return;
  stage_.shake_amplitude[camera] = amplitude;
  stage_.shake_frames[camera] = frames;
}

void TrialController::StopCameraShake(int32_t camera, int32_t frames) {
  if (camera < 0 || camera >= 3) return;
  stage_.shake_frames[camera] = frames;
  if (frames == 0) stage_.shake_amplitude[camera] = 0.0f;
}

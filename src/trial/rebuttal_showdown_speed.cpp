// What the shared speed modes reach in the showdown: the board, the cameras
// and the tug gauge move by the factor; the showdown sets no fast look of its
// own and clears one on leaving; and the play and concentration looks.
#include "trial/rebuttal_host.h"
#include "trial/rebuttal_showdown.h"

int32_t RebuttalShowdown::StepSpeedAndTime(bool allow_concentration, bool count_time) {
  const DebateSpeedInput input{parts_.host.IsFastHeld(), parts_.host.IsConcentrationHeld()};
  DebateSpeedAllow allow;
  allow.concentration = allow_concentration ? 1 : 0;
  allow.countTime = count_time ? 1 : 0;
  return speed.Step(input, allow);
}

void RebuttalShowdown::SetMoversSpeed(float factor) {
  if (board != nullptr) board->SetSpeed(factor);
  parts_.host.SetCameraTimeScale(factor);
  if (gauge != nullptr) gauge->speed = factor;
}

void RebuttalShowdown::WriteSpeedMode(int32_t mode) {
  if (data != nullptr) data->speed_mode = uint8_t(mode);
}

void RebuttalShowdown::SetFastPostprocess(int32_t on) {
  if (on != 0) return;
  parts_.host.SetViewPostprocess(0, 4, nullptr);
  parts_.host.SetViewPostprocess(1, 4, nullptr);
}

void RebuttalShowdown::SetWeakSpotMarkers(int32_t enabled) {
  if (markers == nullptr) return;
  markers->SetEnabled(enabled);
  markers->Update();
}

void RebuttalShowdown::EnterConcentrationView() { parts_.host.EnterConcentration(); }
void RebuttalShowdown::LeaveConcentrationView() { parts_.host.LeaveConcentration(); }
void RebuttalShowdown::PlayVibration(const char* name) { parts_.host.Vibrate(name); }

void RebuttalShowdown::SetPlayPostprocess() {
  if (postprocessKind == 1) return;
  postprocessKind = 1;
  parts_.host.SetViewPostprocess(0, 2, kind == 1 ? "irokoi_l_0.ppp" : "hanron_l_0.ppp");
  parts_.host.SetViewPostprocess(1, 2, kind == 1 ? "irokoi_r_0.ppp" : "hanron_r_0.ppp");
  const float shading[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  parts_.host.SetCharacterShading(shading);
}

void RebuttalShowdown::SetConcentrationPostprocess() {
  if (postprocessKind == 2) return;
  postprocessKind = 2;
  parts_.host.SetViewPostprocess(0, 2, nullptr);
  parts_.host.SetViewPostprocess(1, 2, nullptr);
  const float shading[4] = {1.0f, 2.0f, 1.0f, 1.0f};
  parts_.host.SetCharacterShading(shading);
}

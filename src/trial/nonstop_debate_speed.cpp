// The nonstop debate's side of the speed modes: what a change of speed
// reaches here (the board, the stands and cameras, the data record's byte,
// the fast look on the lane views, the weak-spot markers, the concentration
// view), and its play frame's step, which refuses fast while a lie is loaded.
#include "trial/nonstop_debate.h"

namespace {

constexpr const char* kFastBlock = "nonstop_giron_fast.ppp";
constexpr int32_t kFastLookType = 4;

}  // namespace

int32_t NonstopDebate::StepSpeedAndTime() {
  DebateSpeedAllow allow;
  allow.fast = lieActive == 0 ? 1 : 0;
  return speed.Step(ReadDebateSpeedInput(&links_.input), allow);
}

void NonstopDebate::SetMoversSpeed(float factor) {
  if (board_ != nullptr) board_->SetSpeed(factor);
  links_.court.SetSpeed(factor);
}

void NonstopDebate::WriteSpeedMode(int32_t mode) {
  if (nonstopData != nullptr) nonstopData->speedMode = uint8_t(mode);
  if (panicData != nullptr) panicData->speedMode = uint8_t(mode);
}

// Only the nonstop kind shows the fast look; every lane view loses it.
void NonstopDebate::SetFastPostprocess(int32_t on) {
  if (on != 0 && kind != kNonstop) return;
  for (int32_t view = 0; view < laneCount; ++view) {
    links_.court.SetViewLook(view, kFastLookType, on != 0 ? kFastBlock : nullptr);
  }
}

void NonstopDebate::SetWeakSpotMarkers(int32_t enabled) {
  if (markers_ == nullptr) return;
  markers_->SetEnabled(enabled);
  markers_->Update();
}

void NonstopDebate::EnterConcentrationView() { links_.court.EnterConcentration(); }
void NonstopDebate::LeaveConcentrationView() { links_.court.LeaveConcentration(); }
void NonstopDebate::PlayVibration(const char* name) { links_.court.Vibrate(name); }

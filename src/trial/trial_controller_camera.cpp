// The trial controller's courtroom camera: the pattern CDV sets and the seat
// targets of CAM's courtroom aims.
#include <algorithm>

#include "trial/trial_controller.h"

bool TrialController::SetCameraPattern(float x, float y, float a, float b, int32_t frames, float c, float d,
                                       int32_t view, float e, float f) {
  if (view < 0 || view >= kCameraViews) return false;
  camera_pattern_[0] = x;
  camera_pattern_[1] = y;
  camera_pattern_[2] = a;
  camera_pattern_[3] = b;
  camera_pattern_[4] = c;
  camera_pattern_[5] = d;
  camera_pattern_[6 + 2 * view] = e;
  camera_pattern_[7 + 2 * view] = f;
  camera_pattern_frames_ = std::max(frames, 1);
  return true;
}

void TrialController::SetSeatTarget(int32_t view) {
  if (view < 0 || view >= kCameraViews) return;
  seat_target_view_ = view;
  ++seat_target_count_;
  // The view's speaker is the one the lighting highlights.
  SetLaneSpeaker(view);
}

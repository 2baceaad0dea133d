// The stage's appearance (exploration's mode 3): the stage shown with its
// entry animation once the characters are ready, the camera turned across
// the look-at point's range, then the stage's loop animation and the end.
// Without an entry animation the stage counts as finished at once.
#include <algorithm>
#include <cstdint>

#include "kernel/random.h"
#include "world/tansaku_manager.h"

namespace {

// The start point and look-at point the appearance looks from when the
// stage has no appearance camera keys.
constexpr int32_t kAppearancePoint = 10;
constexpr int32_t kAppearanceFrames = 240;
// The look control's turn range (the manager's defaults).
constexpr float kYawMinimum = -40.0f;
constexpr float kYawMaximum = 40.0f;

}  // namespace

TansakuManager::AppearanceLinks TansakuManager::kNoAppearanceLinks;

void TansakuManager::StartAppearance(int32_t flag) {
  if (flag != 0) {
    // The stage at once, its loop playing.
    links_->ShowStage();
    links_->SelectStageAnimation(1);
    links_->SetStageAnimationSpeed(1.0f);
    return;
  }
  active_ = 1;
  end_code_ = -1;
  mode_ = kModeAppearance;
  step_ = 0;
}

void TansakuManager::End() {
  running_ = 0;
  free_move_ = 0;
  active_ = 0;
  end_code_ = 0;
  player_.tween_frames = 0;
  player_.tween_mode = 0;
}

void TansakuManager::_AppearanceStep() {
  const float a = links_->IsCancelHeld() ? 2.0f : 1.0f;
  appearance_speed_ = a;
  if (step_ < 3) links_->SetStageAnimationSpeed(a);
  auto update_camera = [this] {
    if (player_.control_mode == kWalkControl) {
      _UpdateWalkCamera(0, 0.0f, 0.0f);
    } else {
      _UpdateLookCamera(0, 0.0f, 0.0f, 0.0f);
    }
  };
  switch (step_) {
    case 0: {
      if (!links_->AreCharactersReady()) return;
      links_->ShowStage();
      links_->SelectStageAnimation(0);
      // No appearance camera keys: the camera looks from the stage's
      // appearance point.
      start_point_ = kAppearancePoint;
      _ApplyControlRecord();
      _ApplyStartPoint(kAppearancePoint);
      _ApplyLookAtPoint(kAppearancePoint);
      player_.tween_frames = 0;
      player_.tween_mode = 0;
      update_camera();
      player_.tween_mode = 1;
      player_.tween_frames = 0;
      step_ = 1;
      frame_counter_ = 0;
      frame_count_ = kAppearanceFrames;
      direction_ = RandomSignedInt(1) != 0 ? 1 : 0;
      return;
    }
    case 1: {
      float low = kYawMinimum, high = kYawMaximum;
      if (low > high) std::swap(low, high);
      if (high != low) {
        const float k = float(frame_counter_) * (high - low) / float(frame_count_);
        player_.yaw = direction_ != 0 ? high - k : low + k;
      }
      update_camera();
      frame_counter_ += int32_t(a);
      if (frame_counter_ >= frame_count_) step_ = 2;
      return;
    }
    case 2:
      if (links_->IsStageAnimationFinished() == 0) return;
      links_->SelectStageAnimation(1);
      links_->SetStageAnimationSpeed(1.0f);
      step_ = 3;
      return;
    default:
      // The characters' appearance reactions come with the characters' own
      // work; until then they are done at once.
      if (a != 1.0f) links_->SetStageAnimationSpeed(1.0f);
      End();
      return;
  }
}

// The stage's appearance (exploration's mode 3): the stage shown with its
// entry animation once the characters are ready, the characters bouncing in
// once it has played, the camera along the stage's appearance keys or, without
// keys, turned across the look-at point's range, then the stage's loop
// animation, and the end once every character's bounce is done. Without an
// entry animation the stage counts as finished at once.
#include <algorithm>
#include <cstdint>

#include "kernel/random.h"
#include "world/exploration/tansaku_manager.h"

namespace {

// The start point and look-at point the appearance looks from when the
// stage has no appearance camera keys.
constexpr int32_t kAppearancePoint = 10;
constexpr int32_t kAppearanceFrames = 240;
// The characters' entry: reaction 0 (the bounce), each after the stage's
// animation plus up to this many frames more of its own.
constexpr int32_t kEntryReaction = 0;
constexpr float kEntryRandomDelay = 60.0f;
constexpr int32_t kFadeIn = 1;

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

}  // namespace

TansakuManager::AppearanceLinks TansakuManager::kNoAppearanceLinks;

void TansakuManager::StartAppearance(int32_t flag) {
  if (flag != 0) {
    // The stage at once, its loop playing, every character fully shown.
    links_->ShowStage();
    links_->SelectStageAnimation(1);
    links_->SetStageAnimationSpeed(1.0f);
    links_->StartAllFades(kFadeIn, 0.0f, 0.0f, 0.0f);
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

int32_t TansakuManager::ApplyAppearanceKey(int32_t k, int32_t frame) {
  AppearanceKey key;
  if (!settings_->GetAppearanceKey(k, &key)) return 1;
  const int32_t f = std::min(frame, key.frame);
  const int32_t reached = f >= key.frame ? 1 : 0;
  if (k <= 0) {
    for (int32_t i = 0; i < 3; ++i) player_.look_at[i] = key.position[i];
    player_.look_distance = key.distance;
    player_.yaw = key.yaw;
    player_.pitch = key.pitch;
    if (key.fov > 0.0f) player_.default_fov = key.fov;
    return reached;
  }
  AppearanceKey from;
  if (!settings_->GetAppearanceKey(k - 1, &from)) return reached;
  // Two keys on the same frame: the later one holds at once.
  const int32_t span = key.frame - from.frame;
  const float t = span != 0 ? float(f - from.frame) / float(span) : 1.0f;
  for (int32_t i = 0; i < 3; ++i) player_.look_at[i] = Lerp(from.position[i], key.position[i], t);
  player_.pitch = Lerp(from.pitch, key.pitch, t);
  player_.yaw = Lerp(from.yaw, key.yaw, t);
  player_.look_distance = Lerp(from.distance, key.distance, t);
  if (from.fov > 0.0f && key.fov > 0.0f) player_.default_fov = Lerp(from.fov, key.fov, t);
  return reached;
}

void TansakuManager::_AppearanceStep() {
  const float a = links_->IsCancelHeld() ? 2.0f : 1.0f;
  appearance_speed_ = a;
  if (step_ < 3) links_->SetStageAnimationSpeed(a);
  links_->SetAllReactionSpeeds(a);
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
      // The characters bounce in once the stage's entry animation has played.
      links_->StartAllReactions(kEntryReaction, a, links_->GetStageAnimationLength(), kEntryRandomDelay);
      if (settings_->GetAppearanceKeyCount() > 0) {
        key_index_ = 0;
      } else {
        // No appearance camera keys: the camera looks from the stage's
        // appearance point.
        key_index_ = -1;
        start_point_ = kAppearancePoint;
        _ApplyControlRecord();
        _ApplyStartPoint(kAppearancePoint);
        _ApplyLookAtPoint(kAppearancePoint);
        player_.tween_frames = 0;
        player_.tween_mode = 0;
        update_camera();
      }
      player_.tween_mode = 1;
      player_.tween_frames = 0;
      step_ = 1;
      frame_counter_ = 0;
      frame_count_ = kAppearanceFrames;
      direction_ = RandomSignedInt(1) != 0 ? 1 : 0;
      return;
    }
    case 1: {
      if (key_index_ >= 0) {
        // The keys' frames count from the start of the appearance.
        if (key_index_ >= settings_->GetAppearanceKeyCount()) {
          step_ = 2;
          return;
        }
        frame_counter_ += int32_t(a);
        const int32_t reached = ApplyAppearanceKey(key_index_, frame_counter_);
        update_camera();
        if (reached != 0) ++key_index_;
        return;
      }
      float low = player_.yaw_minimum, high = player_.yaw_maximum;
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
      if (!links_->AreReactionsDone()) return;
      if (a != 1.0f) {
        links_->SetStageAnimationSpeed(1.0f);
        links_->SetAllReactionSpeeds(1.0f);
      }
      End();
      return;
  }
}

// The game cameras' screen and display rectangles and their straight-line
// moves, one step a logic frame.
#include <algorithm>

#include "world/camera_manager.h"

void GameCamera::_StartMove(RectMove* move, const float (&points)[kRectWords], int32_t frames) {
  std::copy(move->now, move->now + kRectWords, move->start);
  std::copy(points, points + kRectWords, move->target);
  move->frame = 0;
  move->frames = std::max(frames, 0);
  if (move->frames == 0) std::copy(points, points + kRectWords, move->now);
}

void GameCamera::_StepMove(RectMove* move) {
  if (move->frame >= move->frames) return;
  ++move->frame;
  if (move->frame == move->frames) {
    // The last frame lands exactly on the target, whatever the rounding.
    std::copy(move->target, move->target + kRectWords, move->now);
    return;
  }
  const float t = static_cast<float>(move->frame) / static_cast<float>(move->frames);
  for (int32_t i = 0; i < kRectWords; ++i) move->now[i] = move->start[i] + (move->target[i] - move->start[i]) * t;
}

void GameCamera::SetScreenTarget(const float (&points)[kRectWords], int32_t frames, int32_t /*easing*/) {
  _StartMove(&screen_, points, frames);
}

void GameCamera::SetDisplayTarget(const float (&points)[kRectWords], int32_t frames, int32_t /*easing*/) {
  _StartMove(&display_, points, frames);
}

void GameCamera::UpdateTargets() {
  _StepMove(&screen_);
  _StepMove(&display_);
}

void CameraManager::UpdateTargets() {
  for (GameCamera& camera : cameras_) camera.UpdateTargets();
}

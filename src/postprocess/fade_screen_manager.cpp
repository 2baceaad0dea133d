#include "postprocess/fade_screen_manager.h"

FadeScreenManager* FadeScreenManager::GetInstance() {
  static FadeScreenManager manager;
  return &manager;
}

void FadeScreenManager::Start(int32_t direction, int32_t kind, float speed) {
  direction_ = direction == kOut ? kOut : kIn;
  kind_ = kind;
  speed_ = speed;
  level_ = direction_ == kOut ? 0.0f : 1.0f;
  running_ = 1;
}

void FadeScreenManager::RestartFadeOut(float speed) {
  if (direction_ != kOut) return;
  Start(kOut, kind_, speed);
}

void FadeScreenManager::FadeIn(float speed) {
  if (direction_ != kOut || level_ <= 0.0f) return;
  Start(kIn, kind_, speed);
}

void FadeScreenManager::Update() {
  if (running_ == 0) return;
  const float step = speed_ > 0.0f ? speed_ / 60.0f : 1.0f;
  level_ += direction_ == kOut ? step : -step;
  // A float sum of 30 steps of 1/30 may miss 1 by an ulp: close enough ends.
  constexpr float kEpsilon = 1e-5f;
  if (direction_ == kOut && level_ >= 1.0f - kEpsilon) {
    level_ = 1.0f;
    running_ = 0;
  } else if (direction_ == kIn && level_ <= kEpsilon) {
    level_ = 0.0f;
    running_ = 0;
  }
}

void FadeScreenManager::Reset() { *this = FadeScreenManager(); }

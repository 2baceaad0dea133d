#include "postprocess/fade_screen_manager.h"

#include <atomic>

namespace {

std::atomic<FadeScreenCapture*> g_capture{nullptr};

}  // namespace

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

// ---------------------------------------------------------------- cross-fades

void FadeScreenManager::SetCapture(FadeScreenCapture* capture) { g_capture.store(capture); }

void FadeScreenManager::StartCrossFade() {
  ++capture_requests_;
  capture_pending_ = 1;
  if (FadeScreenCapture* capture = g_capture.load()) capture->RequestCapture();
}

bool FadeScreenManager::IsCaptured() const {
  if (capture_pending_ == 0) return false;
  const FadeScreenCapture* capture = g_capture.load();
  return capture == nullptr || capture->IsCaptureDone();
}

void FadeScreenManager::StartColorCrossFade(float r, float g, float b, float a, int32_t blend, float speed,
                                            int32_t direction_flag) {
  color_[0] = r;
  color_[1] = g;
  color_[2] = b;
  color_[3] = a;
  blend_ = blend;
  // The still covers the screen at first and fades away over the live picture.
  Start(direction_flag != 0 ? kIn : kOut, kCrossFade, speed);
  capture_pending_ = 0;
}

#include "postprocess/fade_screen_manager.h"

#include <atomic>

#include "kernel/window_command_poster.h"

namespace {

std::atomic<FadeScreenCapture*> g_capture{nullptr};

// The window thread's copy of the cover (written and read there only).
FadeScreenCover g_shown_cover;

void ShowCover(void* payload) { g_shown_cover = *static_cast<const FadeScreenCover*>(payload); }

}  // namespace

FadeScreenManager* FadeScreenManager::GetInstance() {
  static FadeScreenManager manager;
  return &manager;
}

void FadeScreenManager::Start(int32_t direction, int32_t kind, float speed) {
  // A fade-out over a screen a fade-out already covers goes on from there:
  // starting clear would show the picture under it for a frame (the title's
  // fade-out, then the continued story's).
  const bool covered = direction == kOut && direction_ == kOut && level_ > 0.0f && kind != kCrossFade;
  direction_ = direction == kOut ? kOut : kIn;
  kind_ = kind;
  speed_ = speed;
  level_ = direction_ == kOut ? (covered ? level_ : 0.0f) : 1.0f;
  running_ = 1;
}

void FadeScreenManager::RestartFadeOut(float speed) {
  if (direction_ != kOut) return;
  Start(kOut, kind_, speed);
  level_ = 0.0f;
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
  _PostCover();
}

void FadeScreenManager::Reset() {
  const FadeScreenCover posted = posted_;
  *this = FadeScreenManager();
  posted_ = posted;
  _PostCover();
}

// ---------------------------------------------------------------- the cover

FadeScreenCover FadeScreenManager::GetCover() const {
  FadeScreenCover cover;
  cover.coverage = level_ < 0.0f ? 0.0f : level_ > 1.0f ? 1.0f : level_;
  if (kind_ == kWhite) {
    cover.color[0] = cover.color[1] = cover.color[2] = 1.0f;
  } else if (kind_ == kRed) {
    cover.color[0] = 1.0f;
  } else if (kind_ == kCrossFade) {
    // The tint's alpha says how much of its colour is added to the still.
    const float alpha = color_[3] < 0.0f ? 0.0f : color_[3] > 1.0f ? 1.0f : color_[3];
    for (int32_t i = 0; i < 3; ++i) cover.color[i] = color_[i] * alpha;
    cover.still = 1;
  }
  if (cover.coverage <= 0.0f) cover = FadeScreenCover{};  // clear is clear, whatever the kind
  return cover;
}

FadeScreenCover FadeScreenManager::GetShownCover() { return g_shown_cover; }

void FadeScreenManager::_PostCover() {
  const FadeScreenCover cover = GetCover();
  if (cover == posted_) return;
  if (KtGetWindowCommandPoster().Post(&ShowCover, &cover, sizeof(cover))) posted_ = cover;
}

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

#include "adventure/adv_backlog.h"

#include <new>

#include "kernel/log.h"

AdvBacklog::~AdvBacklog() { Release(); }

void AdvBacklog::Open(bool from_menu) {
  if (state_ != kClosed) return;
  from_menu_ = from_menu;
  story_.SetWorldPaused(1);
  if (!from_menu) story_.PauseSoundEffects(1);
  state_ = kOpening;
}

void AdvBacklog::Update(const AdvInput& input) {
  switch (state_) {
    case kOpening:
      delete screen_;
      screen_ = new (std::nothrow) AdvBacklogScreen(flash_, sound_, story_, texts_);
      if (screen_ == nullptr) {
        KtLog(KtLogLevel::kError, "backlog: no memory for its screen");
        state_ = from_menu_ ? kClosedNow : kClosing;
        break;
      }
      screen_->Start();
      if (from_menu_) {
        // The handbook already shows its own background.
        state_ = kRunning;
        break;
      }
      story_.RequestScreenCapture();
      story_.SetMenuOpen(1);
      state_ = kCapture;
      break;
    case kCapture:
      if (!story_.IsCaptureDone()) break;
      story_.FreezeScreen(1);
      state_ = kRunning;
      break;
    case kRunning:
      if (screen_ != nullptr && !screen_->Update(input)) break;
      delete screen_;
      screen_ = nullptr;
      state_ = from_menu_ ? kClosedNow : kClosing;
      break;
    case kClosing:
      story_.FreezeScreen(0);
      story_.SetMenuOpen(0);
      story_.SetWorldPaused(0);
      story_.PauseSoundEffects(0);
      state_ = kClosedNow;
      break;
    case kClosedNow:
      state_ = kClosed;
      break;
    default:
      break;
  }
}

void AdvBacklog::Release() {
  delete screen_;
  screen_ = nullptr;
}

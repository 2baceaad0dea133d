#include "trial/minigame_break_overlay.h"

#include <cstdio>

#include "kernel/log.h"
#include "trial/minigame_overlay_host.h"

namespace {

constexpr const char* kEndScreens[MinigameEndOverlay::kScreenCount] = {
    "flash/event/t_gameover_%s.ktc", "flash/event/t_minigame_crack.ktc", "flash/event/t_minigame_break_%s.ktc"};
// The screen shatters from its centre.
constexpr float kCentreX = 960.0f;
constexpr float kCentreY = 540.0f;

}  // namespace

bool FreezeScreenForMinigame(MinigameOverlayHost& host) {
  host.RequestModeResident(kMinigameResidentMode);
  host.StopQuadAnimation();
  host.RequestScreenCapture();
  // A capture completes on every backend; the program quitting ends the wait too.
  while (!host.IsCaptureDone()) {
    if (host.IsQuitting()) return false;
    host.WaitFrame();
  }
  host.FreezeScreen();
  return true;
}

// ------------------------------------------------------------------ break overlay

void MinigameBreakOverlay::Load(const char* path) {
  slot_ = host_.LoadFlash(path);
  failed_ = false;
  state_ = kLoading;
}

void MinigameBreakOverlay::LoadFromMemory(const void* data, size_t size, Kt2ResourceFile* textures) {
  slot_ = host_.LoadFlashFromMemory(data, size, textures);
  failed_ = false;
  state_ = kLoading;
}

void MinigameBreakOverlay::Update() {
  switch (state_) {
    case kLoading: {
      const int32_t load = slot_ < 0 ? MinigameOverlayHost::kFailed : host_.GetFlashState(slot_);
      if (load == MinigameOverlayHost::kFailed) {
        // Waiting on a screen that never comes would hold the minigame for ever.
        KtLog(KtLogLevel::kError, "MinigameBreakOverlay: the start screen could not be loaded");
        Release();
        failed_ = true;
        host_.UnfreezeScreen();
        state_ = kDone;
        break;
      }
      if (load != MinigameOverlayHost::kReady || !host_.IsModeResidentReady() || !host_.IsModeSoundReady()) break;
      host_.UpdateModeResident();
      host_.SetUpFlash(slot_);
      host_.PlayLabel(slot_, "fl_in");
      host_.PostSe("Q7_SE_323");
      host_.FillConcentration();
      state_ = kPlayingIn;
      break;
    }
    case kPlayingIn:
      if (!host_.IsPlayEnd(slot_)) break;
      host_.UnfreezeScreen();
      state_ = kDone;
      break;
    case kPlayingOut:
      if (host_.IsPlayEnd(slot_)) state_ = kDone;
      break;
    default:
      break;
  }
}

void MinigameBreakOverlay::PlayOut() {
  host_.PlayLabel(slot_, "fl_out");
  state_ = kPlayingOut;
}

void MinigameBreakOverlay::Release() {
  Destroy();
  state_ = kIdle;
}

void MinigameBreakOverlay::Destroy() {
  if (slot_ >= 0) host_.ReleaseFlash(slot_);
  slot_ = -1;
}

// -------------------------------------------------------------------- end overlay

bool MinigameEndOverlay::CanLeave() {
  if (state_ == kIdle) return true;
  return !host_.IsModeSoundReady() && counter_ >= 30;
}

void MinigameEndOverlay::PlayGameOver() {
  host_.PlayLabel(slots_[kGameOverScreen], "fl_in");
  host_.PostSe("Q7_SE_324");
  host_.RequestModeResident(kTrialResidentMode);
  counter_ = 0;
  state_ = kGameOver;
}

void MinigameEndOverlay::PlayCrack() {
  host_.PlayLabel(slots_[kCrackScreen], "fl_in");
  host_.PostSe("Q7_SE_327");
  counter_ = 0;
  state_ = kCrack;
}

void MinigameEndOverlay::Update() {
  switch (state_) {
    case kLoadRequested:
      for (int32_t n = 0; n < kScreenCount; ++n) {
        char path[128];
        std::snprintf(path, sizeof(path), kEndScreens[n], host_.GetLanguageWord());
        slots_[n] = host_.LoadFlash(path);
      }
      state_ = kLoading;
      break;
    case kLoading: {
      bool waiting = false;
      for (int32_t n = 0; n < kScreenCount; ++n) {
        const int32_t load = slots_[n] < 0 ? MinigameOverlayHost::kFailed : host_.GetFlashState(slots_[n]);
        waiting = waiting || load == MinigameOverlayHost::kLoading;
      }
      if (waiting) break;
      for (int32_t n = 0; n < kScreenCount; ++n) {
        if (slots_[n] >= 0 && host_.GetFlashState(slots_[n]) == MinigameOverlayHost::kReady) {
          host_.SetUpFlash(slots_[n]);
          continue;
        }
        // Without the screen its label ends at once: the minigame still ends.
        KtLog(KtLogLevel::kError, "MinigameEndOverlay: end screen %d could not be loaded", n);
        if (slots_[n] >= 0) host_.ReleaseFlash(slots_[n]);
        slots_[n] = -1;
        failed_ = true;
      }
      state_ = kIdle;
      break;
    }
    case kGameOver:
      ++counter_;
      if (host_.IsPlayEnd(slots_[kGameOverScreen])) state_ = kIdle;
      break;
    case kCrack:
      if (!host_.IsPlayEnd(slots_[kCrackScreen])) break;
      host_.RequestModeResident(kTrialResidentMode);
      host_.StartShatter(0, kCentreX, kCentreY);
      host_.PlayLabel(slots_[kCrackScreen], "fl_stop");
      host_.PlayLabel(slots_[kBreakScreen], "fl_in");
      host_.PostSe("Q7_SE_448");
      state_ = kBreak;
      break;
    case kBreak:
      if (!host_.IsPlayEnd(slots_[kBreakScreen]) || !host_.IsShatterReady() || !host_.IsModeResidentReady()) break;
      host_.UpdateModeResident();
      state_ = kIdle;
      break;
    default:
      break;
  }
}

void MinigameEndOverlay::Destroy() {
  for (int32_t& slot : slots_) {
    if (slot >= 0) host_.ReleaseFlash(slot);
    slot = -1;
  }
}

#include "trial/minigame_break_overlay.h"

#include <cstdio>

#include "flash/flash_slots.h"
#include "kernel/log.h"
#include "trial/minigame_overlay_host.h"
#include "trial/trial_flash_state.h"

namespace {

constexpr const char* kEndScreens[MinigameEndOverlay::kScreenCount] = {
    "flash/event/t_gameover_%s.ktc", "flash/event/t_minigame_crack.ktc", "flash/event/t_minigame_break_%s.ktc"};
// Group 13: the minigames' flash screens; layer -2 and priority 300 over the courtroom.
constexpr int32_t kGroup = 13;
constexpr int32_t kLayer = -2;
constexpr int32_t kPriority = 300;
// The screen shatters from its centre.
constexpr float kCentreX = 960.0f;
constexpr float kCentreY = 540.0f;

void SetUpScreen(FlashSlots& flash, int32_t slot) {
  flash.SetLayer(slot, kLayer);
  flash.SetPriority(slot, kPriority);
}

void PlayScreen(FlashSlots& flash, int32_t slot, const char* label) { flash.GotoLabelName(slot, label, 0); }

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
  slot_ = flash_.Load(path, kGroup, -1);
  failed_ = false;
  state_ = kLoading;
}

void MinigameBreakOverlay::LoadFromMemory(const void* data, size_t size, Kt2ResourceFile* textures) {
  slot_ = flash_.LoadFromMemory(data, size, textures, nullptr, 0, nullptr, -1);
  failed_ = false;
  state_ = kLoading;
}

void MinigameBreakOverlay::Update() {
  switch (state_) {
    case kLoading: {
      const int32_t load = slot_ < 0 ? MinigameOverlayHost::kFailed : TrialFlashLoadState(flash_, slot_);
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
      SetUpScreen(flash_, slot_);
      PlayScreen(flash_, slot_, "fl_in");
      host_.PostSe("Q7_SE_323");
      host_.FillConcentration();
      state_ = kPlayingIn;
      break;
    }
    case kPlayingIn:
      if (!flash_.IsPlayEnd(slot_)) break;
      host_.UnfreezeScreen();
      state_ = kDone;
      break;
    case kPlayingOut:
      if (flash_.IsPlayEnd(slot_)) state_ = kDone;
      break;
    default:
      break;
  }
}

void MinigameBreakOverlay::PlayOut() {
  PlayScreen(flash_, slot_, "fl_out");
  state_ = kPlayingOut;
}

void MinigameBreakOverlay::Release() {
  Destroy();
  state_ = kIdle;
}

void MinigameBreakOverlay::Destroy() {
  if (slot_ >= 0) flash_.Release(slot_);
  slot_ = -1;
}

// -------------------------------------------------------------------- end overlay

bool MinigameEndOverlay::CanLeave() {
  if (state_ == kIdle) return true;
  return !host_.IsModeSoundReady() && counter_ >= 30;
}

void MinigameEndOverlay::PlayGameOver() {
  PlayScreen(flash_, slots_[kGameOverScreen], "fl_in");
  host_.PostSe("Q7_SE_324");
  host_.RequestModeResident(kTrialResidentMode);
  counter_ = 0;
  state_ = kGameOver;
}

void MinigameEndOverlay::PlayCrack() {
  PlayScreen(flash_, slots_[kCrackScreen], "fl_in");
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
        slots_[n] = flash_.Load(path, kGroup, -1);
      }
      state_ = kLoading;
      break;
    case kLoading: {
      bool waiting = false;
      for (int32_t n = 0; n < kScreenCount; ++n) {
        const int32_t load = slots_[n] < 0 ? MinigameOverlayHost::kFailed : TrialFlashLoadState(flash_, slots_[n]);
        waiting = waiting || load == MinigameOverlayHost::kLoading;
      }
      if (waiting) break;
      for (int32_t n = 0; n < kScreenCount; ++n) {
        if (slots_[n] >= 0 && TrialFlashLoadState(flash_, slots_[n]) == MinigameOverlayHost::kReady) {
          SetUpScreen(flash_, slots_[n]);
          continue;
        }
        // Without the screen its label ends at once: the minigame still ends.
        KtLog(KtLogLevel::kError, "MinigameEndOverlay: end screen %d could not be loaded", n);
        if (slots_[n] >= 0) flash_.Release(slots_[n]);
        slots_[n] = -1;
        failed_ = true;
      }
      state_ = kIdle;
      break;
    }
    case kGameOver:
      ++counter_;
      if (flash_.IsPlayEnd(slots_[kGameOverScreen])) state_ = kIdle;
      break;
    case kCrack:
      if (!flash_.IsPlayEnd(slots_[kCrackScreen])) break;
      host_.RequestModeResident(kTrialResidentMode);
      host_.StartShatter(0, kCentreX, kCentreY);
      PlayScreen(flash_, slots_[kCrackScreen], "fl_stop");
      PlayScreen(flash_, slots_[kBreakScreen], "fl_in");
      host_.PostSe("Q7_SE_448");
      state_ = kBreak;
      break;
    case kBreak:
      if (!flash_.IsPlayEnd(slots_[kBreakScreen]) || !host_.IsShatterReady() || !host_.IsModeResidentReady()) break;
      host_.UpdateModeResident();
      state_ = kIdle;
      break;
    default:
      break;
  }
}

void MinigameEndOverlay::Destroy() {
  for (int32_t& slot : slots_) {
    if (slot >= 0) flash_.Release(slot);
    slot = -1;
  }
}

#pragma once
// What the minigame overlays and the screen freeze work on besides their
// flash slots: the mode resident switch, sounds, the screen shatter, the
// screen capture and freeze, and the logic thread's frame wait. The base
// does nothing: captures complete at once, the resident switch is ready. GameMinigameOverlayHost is the game's.
// Tests derive from the base to record the calls.
#include <cstdint>

#include "shell/logic_frame_wait.h"

class MinigameOverlayHost {
 public:
  enum LoadState : int32_t { kLoading = 0, kReady = 1, kFailed = 2 };

  virtual ~MinigameOverlayHost() = default;

  // ---- The mode resident packages (GameResidentManager)
  virtual void RequestModeResident(int32_t /*mode*/) {}
  virtual bool IsModeResidentReady() { return true; }
  virtual bool IsModeSoundReady() { return true; }
  virtual void UpdateModeResident() {}

  // ---- Texts
  // "JP", "US", ... of the text language.
  virtual const char* GetLanguageWord() { return "US"; }

  // ---- Sounds start with the window frame that shows the label's first frame.
  virtual void PostSe(const char* /*cue*/) {}
  // The concentration gauge filled to its maximum.
  virtual void FillConcentration() {}

  // ---- The screen shatter (Crash): its ready flag.
  virtual void StartShatter(int32_t /*pattern*/, float /*x*/, float /*y*/) {}
  virtual bool IsShatterReady() { return true; }

  // ---- Screen capture and freeze, the frame wait (logic thread)
  // The full-screen quad animation releases its sprites and stops.
  virtual void StopQuadAnimation() {}
  virtual void RequestScreenCapture() {}
  virtual bool IsCaptureDone() { return true; }
  virtual void FreezeScreen() {}
  virtual void UnfreezeScreen() {}
  virtual void WaitFrame() {}
  // True once the program quits.
  virtual bool IsQuitting() { return false; }
};

class GameMinigameOverlayHost final : public MinigameOverlayHost {
 public:
  // Its frames pass through `wait` (the logic thread's end of frame by default).
  explicit GameMinigameOverlayHost(LogicFrameWait& wait = GameLogicFrameWait()) : wait_(wait) {}
  void RequestModeResident(int32_t mode) override;
  bool IsModeResidentReady() override;
  bool IsModeSoundReady() override;
  void UpdateModeResident() override;
  const char* GetLanguageWord() override;
  void PostSe(const char* cue) override;
  void FillConcentration() override;
  void StartShatter(int32_t pattern, float x, float y) override;
  bool IsShatterReady() override;
  void StopQuadAnimation() override;
  void RequestScreenCapture() override;
  bool IsCaptureDone() override;
  void FreezeScreen() override;
  void UnfreezeScreen() override;
  void WaitFrame() override { wait_.WaitNextFrame(); }
  bool IsQuitting() override;

 private:
  LogicFrameWait& wait_;
};

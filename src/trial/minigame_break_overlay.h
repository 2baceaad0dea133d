#pragma once
// The overlays a trial minigame starts and ends under, over the frozen
// courtroom. FreezeScreenForMinigame switches to the minigame's resident
// package and freezes a capture of the screen; MinigameBreakOverlay plays the
// minigame's start screen over it and unfreezes when it has played;
// MinigameEndOverlay holds the game-over, crack and break screens that end
// a minigame (the break shatters the screen). Both switch the mode resident
// package back to the trial's.
//
// The screens play on the flash slots the caller passes, everything else
// goes through its MinigameOverlayHost; logic thread only.
#include <cstddef>
#include <cstdint>

class FlashSlots;
class Kt2ResourceFile;
class MinigameOverlayHost;

// Resident modes the overlays switch between.
inline constexpr int32_t kMinigameResidentMode = 5;
inline constexpr int32_t kTrialResidentMode = 2;

// Blocks the logic thread frame by frame until the screen capture is done,
// then freezes the screen: true. False when the program quits first (the
// screen is left unfrozen).
bool FreezeScreenForMinigame(MinigameOverlayHost& host);

class MinigameBreakOverlay {
 public:
  enum State : int32_t { kIdle = 0, kLoading = 1, kPlayingIn = 2, kPlayingOut = 3, kDone = 4 };

  MinigameBreakOverlay(MinigameOverlayHost& host, FlashSlots& flash) : host_(host), flash_(flash) {}
  ~MinigameBreakOverlay() { Destroy(); }
  MinigameBreakOverlay(const MinigameBreakOverlay&) = delete;
  MinigameBreakOverlay& operator=(const MinigameBreakOverlay&) = delete;

  void Load(const char* path);
  void LoadFromMemory(const void* data, size_t size, Kt2ResourceFile* textures);
  void Update();
  void PlayOut();
  bool IsDone() const { return state_ == kDone; }
  // The start screen could not be had: the overlay ended (done) without
  // playing it, and the screen was unfrozen.
  bool HasFailed() const { return failed_; }
  void Release();
  void Destroy();

  int32_t GetState() const { return state_; }
  int32_t GetSlot() const { return slot_; }

 private:
  MinigameOverlayHost& host_;
  FlashSlots& flash_;
  int32_t state_ = kIdle;
  int32_t slot_ = -1;
  bool failed_ = false;
};

class MinigameEndOverlay {
 public:
  enum State : int32_t {
    kIdle = 0,
    kLoadRequested = 1,
    kLoading = 2,
    kGameOver = 3,
    kCrack = 4,
    kBreak = 5,
  };
  enum Screen : int32_t { kGameOverScreen, kCrackScreen, kBreakScreen, kScreenCount };

  MinigameEndOverlay(MinigameOverlayHost& host, FlashSlots& flash) : host_(host), flash_(flash) {}
  ~MinigameEndOverlay() { Destroy(); }
  MinigameEndOverlay(const MinigameEndOverlay&) = delete;
  MinigameEndOverlay& operator=(const MinigameEndOverlay&) = delete;

  void Load() { state_ = kLoadRequested; }
  bool IsIdle() const { return state_ == kIdle; }
  // The game-over screen has played (or none was playing).
  bool IsGameOverDone() const { return state_ != kGameOver; }
  bool CanLeave();
  void PlayGameOver();
  void PlayCrack();
  void Update();
  void Destroy();
  // A screen could not be had (logged); the overlay goes on without it.
  bool HasFailed() const { return failed_; }

  int32_t GetState() const { return state_; }
  int32_t GetCounter() const { return counter_; }
  int32_t GetSlot(int32_t screen) const { return screen >= 0 && screen < kScreenCount ? slots_[screen] : -1; }

 private:
  MinigameOverlayHost& host_;
  FlashSlots& flash_;
  int32_t state_ = kIdle;
  int32_t counter_ = 0;
  int32_t slots_[kScreenCount] = {-1, -1, -1};
  bool failed_ = false;
};

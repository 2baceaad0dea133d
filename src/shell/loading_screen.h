#pragma once
// The "busy" overlay, in two designs: the normal screen (kind 0) and the
// simple one (kinds 1-4). Code asks for it, usually with a delay so that short
// waits show nothing, and dismisses it; the object steps its state machine
// once per logic frame (from WaitNextFrame).
//
// So far the object loads its two packages from the resident data and runs
// the request, delay and show states; the flash players of the two designs
// (and with them what is drawn) come with the flash layer's manager, so no
// slot is built yet and a shown screen draws nothing.
//
// Created on the window thread once the resident data has loaded, while the
// logic thread already steps: the instance pointer is published atomically.
// Everything else runs on the logic thread.
#include <cstdint>

class LogicFrameService;

class LoadingScreen {
 public:
  enum State : int32_t {
    kLoadingPackages = 0,
    kIdle = 1,
    kPending = 2,    // the delay runs
    kStarting = 3,   // the in-animation starts
    kAnimating = 4,  // in-animation frames
    kShown = 5,
  };
  static constexpr int32_t kDefaultDelay = 120;  // frames: two seconds
  static constexpr int32_t kInAnimationFrames = 30;
  static constexpr int32_t kNameSize = 255;
  static constexpr const char* kNormalPackage = "loading_l.ktc";
  static constexpr const char* kSimplePackage = "loading_s.ktc";

  // Makes the object unless it exists: loading its packages, kind 0, no slots.
  static LoadingScreen* Create();
  static LoadingScreen* GetInstance();
  // Releases the packages and deletes the object (the game never does; tests do).
  static void Destroy();

  // A request in states 0-2: the delay (-1: the default), the kind, pending. A
  // request that arrives while the packages load ends their loading.
  static void Show(int32_t kind, int32_t delay);
  // The same, only from states 0 and 1 (a pending or shown screen is left alone).
  static void ShowIfIdle(int32_t delay, int32_t kind);
  // Back to idle from any state (a pending or shown screen plays its out-animation).
  static void Hide();
  // A screen is pending or shown.
  static bool IsActive();
  // The per-frame state machine; nothing without the object.
  static void Step();
  // Step as the loading screen's slot of the logic frame.
  static LogicFrameService& FrameService();

  int32_t GetState() const { return state_; }
  int32_t GetLoadStep() const { return load_step_; }
  int32_t GetKind() const { return kind_; }
  int32_t GetDelay() const { return delay_; }

 private:
  LoadingScreen() = default;
  // Advances the package loading; true once both screens are ready.
  bool _LoadPackages();
  void _Release();

  int32_t state_ = kLoadingPackages;
  int32_t load_step_ = 0;
  int32_t delay_ = 0;
  int32_t shown_frames_ = 0;
  int32_t kind_ = 0;
  int32_t reserved_ = 0;
  char normal_name_[kNameSize] = {};
  char simple_name_[kNameSize] = {};
  int32_t normal_slot_ = -1;
  int32_t simple_slot_ = -1;
};

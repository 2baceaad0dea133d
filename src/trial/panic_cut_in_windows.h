#pragma once
// PanicCutInWindows: during the mass panic debate the story shows up to
// three speakers at once, each in a cut-in window with a line, spoken
// aloud. One flash package in window 0 and two copies of it; the voices
// play, and once none has played for a second the windows play out and are
// released. The trial HUD owns it and steps it while it runs; the five
// lists belong to the caller and must stay valid until it has finished.
#include <cstdint>

class FlashSlots;
class TrialSoundCalls;

class PanicCutInWindows {
 public:
  static constexpr int32_t kWindows = 3;
  struct Lists {
    const float (*positions)[2] = nullptr;
    const char16_t* const* texts = nullptr;
    const char* const* in_labels = nullptr;
    const char* const* out_labels = nullptr;
    const char* const* voices = nullptr;
  };

  void Start(const Lists& lists);
  void Update(FlashSlots& flash, TrialSoundCalls& sound);
  int32_t IsFinished() const { return finished_; }
  // Plays label `index` (0 "fl_stop", 1 "fl_in", 2 "fl_out", 3-5 "fl_in_1".."fl_in_3", 6-8 "fl_out_1".."fl_out_3").
  void PlayLabel(int32_t window, int32_t index, FlashSlots& flash) const;
  void Release(FlashSlots& flash);
  int32_t GetState() const { return state_; }
  int32_t GetWindowState(int32_t window) const { return window >= 0 && window < kWindows ? window_states_[window] : 0; }

 private:
  int32_t players_[kWindows] = {-1, -1, -1};
  int32_t window_states_[kWindows] = {};
  int32_t state_ = 0;
  int32_t finished_ = 1;
  int32_t wait_frames_ = 0;
  Lists lists_;
};

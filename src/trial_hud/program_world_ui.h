#pragma once
// ProgramWorldUi: the program world's screens as the adventure facade runs
// them: the message window, the choice window and the overlay (music
// display, frame, zoom), each updated once a frame, in that order, while its
// entry is on.
#include <cstdint>

#include "trial_hud/program_world_choice.h"
#include "trial_hud/program_world_message_window.h"
#include "trial_hud/program_world_overlay.h"

class ProgramWorldUi {
 public:
  enum Element : int32_t { kMessageWindow = 0, kChoice = 1, kOverlay = 2 };
  static constexpr int32_t kElements = 3;

  ProgramWorldUi(FlashSlots& flash, ProgramWorldStory& story)
      : message_window_(flash, story), choice_(flash, story), overlay_(flash, story) {}

  bool IsReady() const { return message_window_.IsReady() && overlay_.IsReady(); }
  void Update() {
    if (enabled_[kMessageWindow] != 0) message_window_.Update();
    if (enabled_[kChoice] != 0) choice_.Update();
    if (enabled_[kOverlay] != 0) overlay_.Update();
  }
  void SetEnabled(int32_t element, int32_t on) {
    if (element >= 0 && element < kElements) enabled_[element] = on;
  }
  ProgramWorldMessageWindow& MessageWindow() { return message_window_; }
  ProgramWorldChoice& Choice() { return choice_; }
  ProgramWorldOverlay& Overlay() { return overlay_; }

 private:
  ProgramWorldMessageWindow message_window_;
  ProgramWorldChoice choice_;
  ProgramWorldOverlay overlay_;
  int32_t enabled_[kElements] = {2, 2, 2};
};

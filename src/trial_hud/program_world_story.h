#pragma once
// What the program world's screens read of the game besides what every
// trial screen reads: the background music's eight level bands, whether the
// player has hidden the message window, and the font system's text flag the
// three-option choice raises. The base has no music and a shown window.
#include <cstdint>

#include "trial_hud/trial_hud_story.h"

class ProgramWorldStory : public TrialHudStory {
 public:
  static constexpr int32_t kBgmBands = 8;
  // The current music's levels (0-1); all 0 without music.
  virtual void BgmLevels(float out[kBgmBands]) const {
    for (int32_t i = 0; i < kBgmBands; ++i) out[i] = 0.0f;
  }
  virtual bool IsWindowHidden() const { return false; }
  virtual void SetWindowHidden(bool /*hidden*/) {}
  virtual void SetFontTextFlag(int32_t /*on*/) {}
  // The message window's: the story's auto mode, its fast-forward, and the
  // adventure event-window flag (the event plate instead of the message plate).
  virtual bool IsAutoMode() const { return false; }
  virtual void SetAutoMode(bool /*on*/) {}
  virtual bool IsSkipping() const { return false; }
  virtual int32_t EventWindow() const { return 0; }
};

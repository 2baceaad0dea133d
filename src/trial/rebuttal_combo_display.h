#pragma once
// ComboDisplay: the number of statements one rebuttal stroke has cut (2 to
// 9), shown by the trial HUD for 120 frames.
#include <cstdint>

class TrialHudLink;

class ComboDisplay {
 public:
  static constexpr float kShownFrames = 120.0f;

  explicit ComboDisplay(TrialHudLink& hud) : hud_(hud) {}
  // Combos 2 to 9 show; any other number changes nothing but the number.
  void Show(int32_t n);
  void Update();
  void Hide();

  int32_t active = 0;
  float timer = 0.0f;
  float limit = 0.0f;
  int32_t combo = 0;

 private:
  TrialHudLink& hud_;
};

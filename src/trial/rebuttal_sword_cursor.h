#pragma once
// SwordCursor: the rebuttal showdown's aim, a point running on an ellipse
// around the screen centre (870 wide, 490 high). The stick or the mouse turns
// it; unless "SWAP_LIMIT" is equipped it may not point into the opponent's
// part of the screen, which the tug gauge's split position decides through a
// table from polar angle to the ellipse's screen x. Angles are degrees, 0 up,
// growing clockwise.
#include <cstdint>

class RebuttalHost;
class TrialHudLink;

class SwordCursor {
 public:
  static constexpr float kCentreX = 960.0f, kCentreY = 540.0f;
  static constexpr float kRadiusX = 870.0f, kRadiusY = 490.0f;
  static constexpr float kStartAngle = 90.0f;
  static constexpr int32_t kSoundCooldown = 8;
  // The HUD's pointer calls.
  static constexpr int32_t kPointerShown = 20, kPointerMoved = 21, kPointerHidden = 22;

  SwordCursor(TrialHudLink& hud, RebuttalHost& host);

  // One showdown frame while shown: limits from the split, the angle from
  // the input (clamped), the HUD's pointer.
  void Update();
  void SetShown(int32_t flag);
  void ResetAngle();
  // The lower and upper limit angles for a split position (the table's walk).
  void ComputeLimits(float split, float* lower, float* upper) const;

  // Fields, in the game's order.
  int32_t shown = 0;
  int32_t drawnOnce = 0;
  float x = 0.0f, y = 0.0f;  // relative to the centre
  float angle = kStartAngle;
  float splitX = kCentreX;
  float lowerLimit = 270.0f, upperLimit = 270.0f;
  float lastStickAngle = -1.0f;
  int32_t soundCooldown = 0;
  int16_t table[360] = {};

 private:
  void _Place();
  // Clamps the angle into the limits; true when it changed.
  bool _Clamp();

  TrialHudLink& hud_;
  RebuttalHost& host_;
};

#pragma once
// SaibanAimCursor: the reticle the player aims with in the nonstop debate,
// spot selection and two trial minigames. It moves over the 1920 x 1080
// virtual screen under the cursor input, at a speed the shift skills change,
// and its shown position sways around the aimed point by an amount the calm
// skills reduce. Each active frame it places the debate HUD's reticle there.
//
// Owned by whoever aims with it; the owner sets `alternate`, the limits and
// `swayOn` directly. Logic thread only.
#include <cstdint>

class PadInputManager;
class TrialHudLink;

class SaibanAimCursor {
 public:
  static constexpr float kCentreX = 960.0f, kCentreY = 540.0f;
  static constexpr float kRight = 1920.0f, kTop = -4.0f, kBottom = 1084.0f;
  // The debate HUD's reticle effects.
  static constexpr int32_t kHideReticle = 2, kReticle = 3, kAlternateReticle = 4;

  // `hud_flag` 1: the cursor drives the HUD's reticle through `hud`.
  SaibanAimCursor(TrialHudLink& hud, int32_t hud_flag);

  // Switching off hides a reticle that was placed since the last hide.
  void SetActive(int32_t flag);
  // One frame while active: move, sway, place the reticle.
  void Update(const PadInputManager& input);
  void ResetPosition();
  void ResetSway();

  // Fields, in the game's order.
  int32_t active = 0;
  int32_t shown = 0;
  int32_t hud = 0;
  int32_t alternate = 0;
  float aimX = kCentreX, aimY = kCentreY;
  float shownX = kCentreX, shownY = kCentreY;
  int32_t limitsOn = 0;
  float minX = 0.0f, minY = 0.0f, maxX = 0.0f, maxY = 0.0f;
  int32_t swayOn = 0;
  int32_t swayQuarter = 0;
  float swayAngle = 0.0f;
  float swayAmplitude = 24.0f;
  float swayStep = 2.0f;

 private:
  void _Move(const PadInputManager& input);
  void _Sway();

  TrialHudLink& hud_;
};

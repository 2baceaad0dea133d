#pragma once
// TugGauge: the rebuttal showdown's tug of war, 0 (the opponent has the whole
// screen) to 100 (the player has it), 50 at creation. Moves are tweens over
// speed-scaled frames; the HUD is told the value every frame and the tier
// whenever the gauge starts or stops rising or falling or crosses a mark.
#include <cstdint>

class TrialHudLink;

class TugGauge {
 public:
  enum Display : int32_t { kIdle = 0, kRising = 1, kHigh = 2, kFalling = 3, kLow = 4 };
  static constexpr float kStart = 50.0f;

  explicit TugGauge(TrialHudLink& hud) : hud_(hud) {}

  // A tween from the value now to `value` (clamped to 0-100); none to the value it has.
  void SetTarget(float value, float frames);
  // A tween from the running target (the value when idle) by `delta`.
  void AddTarget(float delta, float frames);
  void Update();
  bool IsMoving() const { return tweenLength > 0.0f; }
  // The sword cursor's split position on the screen.
  float SplitX() const { return value * 1920.0f / 100.0f; }

  // Fields, in the game's order.
  int32_t display = kIdle;
  int32_t active = 1;
  int32_t drawn = 0;
  float value = kStart;
  float upperMark = 70.0f;
  float lowerMark = 25.0f;
  float tweenStart = 0.0f, tweenTarget = 0.0f, tweenTimer = 0.0f, tweenLength = 0.0f;
  float speed = 1.0f;

 private:
  TrialHudLink& hud_;
};

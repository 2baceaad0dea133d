#include "trial/rebuttal_tug_gauge.h"

#include <algorithm>

#include "trial/trial_hud_link.h"

namespace {

float Clamp100(float v) { return std::clamp(v, 0.0f, 100.0f); }

}  // namespace

void TugGauge::SetTarget(float target, float frames) {
  if (target == value) return;
  tweenStart = value;
  tweenTarget = Clamp100(target);
  tweenLength = frames;
  tweenTimer = 0.0f;
}

void TugGauge::AddTarget(float delta, float frames) {
  if (delta == 0.0f) return;
  tweenStart = IsMoving() ? tweenTarget : value;
  tweenTarget = Clamp100(tweenStart + delta);
  tweenLength = frames;
  tweenTimer = 0.0f;
}

void TugGauge::Update() {
  if (active == 0) return;
  if (IsMoving()) {
    tweenTimer += speed;
    if (tweenTimer >= tweenLength) {
      value = tweenTarget;
      tweenLength = 0.0f;
    } else {
      value = tweenStart + (tweenTarget - tweenStart) * tweenTimer / tweenLength;
    }
  }
  int32_t now = kIdle;
  if (value >= upperMark) {
    now = kHigh;
  } else if (value <= lowerMark) {
    now = kLow;
  } else if (IsMoving()) {
    now = tweenTarget >= tweenStart ? kRising : kFalling;
  }
  if (now != display) {
    // Tiers 2, 4, 6, 8 enter displays 1-4; 3, 5, 7, 9 leave them for idle.
    hud_.SetComboTier(now != kIdle ? 2 * now : 2 * display + 1);
    display = now;
  }
  hud_.SetRebuttalGauge(value);
  drawn = 1;
}

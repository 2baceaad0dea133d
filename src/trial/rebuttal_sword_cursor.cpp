#include "trial/rebuttal_sword_cursor.h"

#include <cmath>

#include "kernel/degree_math.h"
#include "kernel/random.h"
#include "trial/rebuttal_host.h"
#include "trial/trial_hud_link.h"
#include "trial/trial_skills.h"

namespace {

constexpr float kScreenWidth = 1920.0f;
constexpr float kFreeSplit = 1830.0f;    // at or beyond: no limit
constexpr float kPinnedSplit = 90.0f;    // at or below: pinned pointing right
constexpr float kNewStrokeDegrees = 20.0f;
constexpr const char* kSwishes[3] = {"Q7_SE_379", "Q7_SE_379_1", "Q7_SE_379_2"};

}  // namespace

SwordCursor::SwordCursor(TrialHudLink& hud, RebuttalHost& host) : hud_(hud), host_(host) {
  // The screen x of the ellipse point seen at each polar angle.
  for (int32_t i = 0; i < 360; ++i) {
    const float dx = kRadiusX * SinDeg(float(i));
    const float dy = -kRadiusY * CosDeg(float(i));
    const float length = Length2D(dx, dy);
    const float g = length > 0.0f ? std::acos(dx / length) * 180.0f / float(M_PI) : 0.0f;
    const float polar = i <= 89 ? 90.0f - g : i > 269 ? 450.0f - g : g + 90.0f;
    const int32_t entry = int32_t(polar);
    if (entry >= 0 && entry < 360) table[entry] = int16_t(kCentreX + dx);
  }
  _Place();
}

void SwordCursor::_Place() {
  x = PolarOffsetX(kRadiusX, angle);
  y = PolarOffsetY(kRadiusY, angle);
}

void SwordCursor::ResetAngle() {
  angle = kStartAngle;
  _Place();
}

void SwordCursor::ComputeLimits(float split, float* lower, float* upper) const {
  if (split >= kFreeSplit) {
    *lower = *upper = 270.0f;
    return;
  }
  if (split <= kPinnedSplit) {
    *lower = *upper = 90.0f;
    return;
  }
  *lower = *upper = 270.0f;
  for (int32_t a = 90; a < 270; ++a) {
    if (table[a] != 0 && float(table[a]) <= kScreenWidth - split) {
      *upper = float(a);
      *lower = a > 180 ? 540.0f - float(a) : 180.0f - float(a);
      return;
    }
  }
}

bool SwordCursor::_Clamp() {
  const float before = angle;
  if (angle < 90.0f) {
    if (lowerLimit <= 90.0f && angle <= lowerLimit) angle = lowerLimit;
  } else if (angle > 270.0f) {
    if (!(lowerLimit > 90.0f && angle > lowerLimit)) angle = lowerLimit;
  } else if (angle >= upperLimit) {
    angle = upperLimit;
  }
  return angle != before;
}

void SwordCursor::Update() {
  if (shown == 0) return;
  if (soundCooldown > 0) --soundCooldown;
  ComputeLimits(splitX, &lowerLimit, &upperLimit);

  bool sound = false;
  const float stick = host_.GetStickAngle(angle);
  if (stick >= 0.0f) {
    sound = lastStickAngle < 0.0f || AngleDifference(stick, lastStickAngle) > kNewStrokeDegrees;
    angle = stick;
  }
  lastStickAngle = stick >= 0.0f ? stick : -1.0f;
  angle = WrapDegrees(angle);
  const bool clamped = HasSwapLimitSkill() == 0 && _Clamp();
  if (!clamped && sound && soundCooldown == 0) {
    host_.PlaySe(kSwishes[RandomIntRange(0, 2)]);
    soundCooldown = kSoundCooldown;
  }
  _Place();
  hud_.SetPointer(drawnOnce == 0 ? kPointerShown : kPointerMoved, angle);
  drawnOnce = 1;
}

void SwordCursor::SetShown(int32_t flag) {
  if (flag == shown) return;
  shown = flag;
  if (flag == 0 && drawnOnce != 0) {
    hud_.SetPointer(kPointerHidden, WrapDegrees(angle));
    drawnOnce = 0;
  }
}

#include "trial/saiban_aim_cursor.h"

#include <algorithm>

#include "kernel/degree_math.h"
#include "media/pad_input_manager.h"
#include "save/save_skills.h"
#include "trial/trial_hud_link.h"

namespace {

bool Equipped(const char* skill) { return SaveSkills::IsSkillEquipped(skill) != 0; }

// The slower shift wins when both are equipped.
float CursorSpeed() {
  if (Equipped("SHIFT_DOWN")) return 8.0f;
  return Equipped("SHIFT_UP") ? 12.0f : 10.0f;
}

float SwayAmplitude() {
  if (Equipped("CALM_DOWN_LV2")) return 0.0f;
  return Equipped("CALM_DOWN_LV1") ? 12.0f : 24.0f;
}

}  // namespace

SaibanAimCursor::SaibanAimCursor(TrialHudLink& hud, int32_t hud_flag) : hud(hud_flag), hud_(hud) {}

void SaibanAimCursor::SetActive(int32_t flag) {
  if (flag == active) return;
  if (flag == 0 && shown != 0) {
    if (hud != 0) {
      const float position[2] = {shownX, shownY};
      hud_.PlayDebateEffect(kHideReticle, position, 0);
    }
    shown = 0;
  }
  active = flag;
}

void SaibanAimCursor::Update(const PadInputManager& input) {
  if (active == 0) return;
  _Move(input);
  swayAmplitude = SwayAmplitude();
  _Sway();
  if (hud != 0) {
    const float position[2] = {shownX, shownY};
    hud_.PlayDebateEffect(alternate != 0 ? kAlternateReticle : kReticle, position, 0);
  }
  shown = 1;
}

void SaibanAimCursor::ResetPosition() {
  ResetSway();
  aimX = shownX = kCentreX;
  aimY = shownY = kCentreY;
}

void SaibanAimCursor::ResetSway() {
  swayQuarter = 0;
  swayAngle = 0.0f;
}

void SaibanAimCursor::_Move(const PadInputManager& input) {
  float x = 0.0f, y = 0.0f;
  if (input.GetCursorMove(&x, &y) != 0) {
    const float speed = CursorSpeed();
    aimX += x * speed;
    aimY += y * speed;
  }
  if (limitsOn != 0) {
    aimX = aimX < minX ? minX : std::min(aimX, maxX);
    aimY = aimY < minY ? minY : std::min(aimY, maxY);
  } else {
    aimX = std::clamp(aimX, 0.0f, kRight);
    aimY = std::clamp(aimY, kTop, kBottom);
  }
}

void SaibanAimCursor::_Sway() {
  const float a = swayAmplitude;
  if (a == 0.0f || swayOn == 0) {
    shownX = aimX;
    shownY = aimY;
    return;
  }
  swayAngle += swayStep;
  if (swayAngle >= 360.0f) {
    swayAngle -= 360.0f;
    swayQuarter = (swayQuarter + 1) % 4;
  }
  const float angle = swayAngle;
  float r = a * 0.5f;
  if (angle < 90.0f) {
    r = a * 0.25f + a * 0.25f * angle / 90.0f;
  } else if (angle > 270.0f) {
    r = a * 0.25f + (angle - 180.0f) * a * 0.25f / 90.0f;
  }
  switch (swayQuarter) {
    case 0:
      shownX = aimX - a + SinDeg(90.0f - angle) * a;
      shownY = aimY - CosDeg(90.0f - angle) * r;
      break;
    case 1:
      shownX = aimX + a + SinDeg(angle - 90.0f) * a;
      shownY = aimY - CosDeg(angle - 90.0f) * r;
      break;
    case 2:
      shownX = aimX + SinDeg(angle - 180.0f) * r;
      shownY = aimY - a - CosDeg(angle - 180.0f) * a;
      break;
    default:
      shownX = aimX + SinDeg(-angle) * r;
      shownY = aimY + a - CosDeg(-angle) * a;
      break;
  }
}

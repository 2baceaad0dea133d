#include "trial/rebuttal_word_blade.h"

#include "kernel/degree_math.h"
#include "tables/stx_table.h"
#include "text/game_font_sprite.h"
#include "text/game_font_sprite_manager.h"
#include "trial/trial_hud_link.h"

namespace {

constexpr float kCentre[2] = {960.0f, 540.0f};
constexpr int32_t kBreakPriority = 410;
constexpr float kBreakForce = 30.0f;
constexpr int32_t kBreakFrames = 60;
constexpr float kExtrudeDepth = 0.4f;
constexpr float kBandHalfWidth = 20.0f;   // where the text starts
constexpr float kBandReach = 960.0f;      // to the band's far end, across the line
constexpr float kBandEndHalfWidth = 200.0f;
constexpr float kBandScale = 0.7f;

void Offset(const float* from, float radius, float angle, float* out) {
  out[0] = from[0] + PolarOffsetX(radius, angle);
  out[1] = from[1] + PolarOffsetY(radius, angle);
}

}  // namespace

void WordBlade::Release() {
  if (sprite < 0) return;
  sprites_.Release(sprite);
  sprite = -1;
}

void WordBlade::Start(float at_angle, int32_t id) {
  Release();
  active = 1;
  finished = 0;
  hit = 0;
  angle = at_angle;
  bladeId = id;
  distance = -kReach;
  const int32_t table = FindStxTableIndex("Kotodama");
  text = id >= 0 ? GetStxText(&texts_, table, uint32_t(id)) : nullptr;
  if (text == nullptr) {
    finished = 1;
    return;
  }
  Offset(kCentre, kReach, angle, current);
  previous[0] = current[0];
  previous[1] = current[1];
  sprite = sprites_.CreateStyled(text, style, font, -1, 0, "Kotonoha", -1);
  GameFontSprite* band = sprites_.GetSprite(sprite);
  if (band != nullptr) {
    band->SetVisible(0);
    camera = -1;
    band->SetCamera(camera);
    band->SetPriority(kPriority);
    band->SetPathOffset(0.0f);
    band->SetPathMode(1);
    band->SetExtrude(1);
    band->SetExtrudeDepth(kExtrudeDepth);
    band->SetPathExtrude(kBandScale, 0.5f);
  }
  hud_.PlayDebateEvent(kWordCue);
}

void WordBlade::_Place() {
  previous[0] = current[0];
  previous[1] = current[1];
  Offset(kCentre, -distance, angle, current);
  GameFontSprite* band = sprites_.GetSprite(sprite);
  if (band == nullptr) return;
  float a[2], b[2], end[2], c[2], d[2];
  band->SetVisible(1);
  Offset(current, kBandHalfWidth, angle, a);
  Offset(current, -kBandHalfWidth, angle, b);
  band->SetPathStart(0, a[0], a[1]);
  band->SetPathStart(1, b[0], b[1]);
  Offset(current, kBandReach, angle + 90.0f, end);
  Offset(end, kBandEndHalfWidth, angle, c);
  Offset(end, -kBandEndHalfWidth, angle, d);
  band->SetPathEnd(0, c[0], c[1]);
  band->SetPathEnd(1, d[0], d[1]);
  band->SetPathExtrude(kBandScale, distance / kReach);
}

void WordBlade::Update() {
  if (active == 0 || finished != 0) return;
  if (hit != 0) {
    if (sprite >= 0) sprites_.BreakText(sprite, kBreakPriority, camera, nullptr, kBreakForce, kBreakFrames, 0);
    distance = endDistance;
  } else {
    distance += speed;
    _Place();
  }
  if (distance >= endDistance) {
    Release();
    active = 0;
    finished = 1;
  }
}

void WordBlade::GetLine(float* a, float* b) const {
  Offset(kCentre, kReach, angle, a);
  Offset(kCentre, -kReach, angle, b);
}

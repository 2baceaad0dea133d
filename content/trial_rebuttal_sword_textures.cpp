#include "trial_rebuttal_sword_textures.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

using sdf::Canvas;
using sdf::Color;

namespace {

const Color kBlade{0.55f, 0.95f, 1.0f, 1};
const Color kSteel{0.80f, 0.86f, 0.92f, 1};
const Color kSheath{0.10f, 0.16f, 0.30f, 0.95f};
const Color kHilt{0.85f, 0.65f, 0.25f, 1};
const Color kWhite{1, 1, 1, 1};

Color Dim(Color c) { return Color{c.r * 0.45f, c.g * 0.45f, c.b * 0.45f, c.a}; }

// The pieces are 128 x 256 (the hilt 512 x 256), drawn from their left
// middle (the list's pivot (0, 128)): a band of `half` rows either side of
// the middle with a rim; a left piece rounds (the sheath) or points (the
// blade) its left end, a right piece rounds its right end.
enum class End { kNone, kRound, kPoint };

float Band(float x, float y, float width, float half, End left, End right) {
  const float d = std::fabs(y - 128.0f) - half;
  float e = d;
  if (left == End::kRound && x < half) e = std::hypot(x - half, y - 128.0f) - half;
  if (left == End::kPoint) e = std::max(d, std::fabs(y - 128.0f) - (x - 4.0f) * half / 60.0f);
  if (right == End::kRound && x > width - half) e = std::hypot(x - (width - half), y - 128.0f) - half;
  return e;
}

Canvas Piece(Color fill, Color rim, float half, End left, End right, int width = 128) {
  Canvas c(width, 256);
  const float w = static_cast<float>(width);
  c.Fill([=](float x, float y) { return Band(x, y, w, half, left, right); }, rim);
  c.Fill([=](float x, float y) { return Band(x, y, w, half, left, right) + 3.0f; }, fill);
  return c;
}

// The hilt, 512 x 256: a guard, the grip and a round pommel.
Canvas Hilt(Color fill, Color rim) {
  Canvas c(512, 256);
  c.Fill(sdf::RoundBox(10, 128, 10, 34, 4), rim);
  c.Fill(sdf::RoundBox(10, 128, 7, 31, 3), fill);
  c.Fill(sdf::RoundBox(100, 128, 80, 11, 5), rim);
  c.Fill(sdf::RoundBox(100, 128, 78, 9, 4), Color{fill.r * 0.7f, fill.g * 0.7f, fill.b * 0.7f, fill.a});
  c.Fill(sdf::Circle(190, 128, 16), rim);
  c.Fill(sdf::Circle(190, 128, 13), fill);
  return c;
}

// The glow over a piece: soft and fading away from the middle.
Canvas Glow(Color ink, float half, int width = 128) {
  Canvas c(width, 256);
  c.Paint([=](float, float y) {
    const float d = std::min(1.0f, std::fabs(y - 128.0f) / (half + 12.0f));
    return Color{ink.r, ink.g, ink.b, 0.7f * (1 - d) * (1 - d)};
  });
  return c;
}

// 300 x 300: a dark disc in a blade-blue rim.
Canvas Disc() {
  Canvas c(300, 300);
  c.Fill(sdf::Circle(150, 150, 140), Color{0.04f, 0.08f, 0.14f, 0.85f});
  c.Fill(sdf::Ring(150, 150, 132, 4), kBlade);
  return c;
}

// 340 x 340: a ring of six marks.
Canvas Ring() {
  Canvas c(340, 340);
  c.Fill(sdf::Ring(170, 170, 160, 3), Color{kBlade.r, kBlade.g, kBlade.b, 0.8f});
  for (int i = 0; i < 6; ++i) {
    const float a = i * 3.14159265f / 3;
    c.Fill(sdf::Circle(170 + std::cos(a) * 160, 170 + std::sin(a) * 160, 9), kSteel);
  }
  return c;
}

// 400 x 400: a round flash, white in the middle.
Canvas Flash() {
  Canvas c(400, 400);
  c.Paint([](float x, float y) {
    const float d = std::min(1.0f, std::hypot(x - 200, y - 200) / 196);
    const Color core = sdf::Mix(kWhite, kBlade, d);
    return Color{core.r, core.g, core.b, (1 - d) * (1 - d)};
  });
  return c;
}

}  // namespace

std::vector<TrialHudContainer> TrialRebuttalSwordContainers() {
  std::vector<TrialHudContainer> out;
  out.push_back({"t_hr_cylinder.srd", {{"disc", Disc()}, {"ring", Ring()}}});
  out.push_back({"t_bullet_in_ef_hr.srd", {{"flash", Flash()}}});
  // The swords' package: one picture a file, named as the list takes them
  // (sheath left, middle, right; blade tip, blade, hilt), lit, unlit, glowing.
  static const char* const kLooks[3] = {"on", "off", "ef"};
  for (int look = 0; look < 3; ++look) {
    const auto ink = [look](Color c) { return look == 1 ? Dim(c) : c; };
    const std::string sheath = std::string("t_kotonoha/kotodama_sword_saya_") + kLooks[look] + "_00";
    const std::string blade = std::string("t_kotonoha/kotodama_toushin_") + kLooks[look] + "_00";
    const std::string hilt = std::string("t_kotonoha/kotodama_sword_tuka_") + kLooks[look] + "_000.srd";
    const End sheath_ends[3][2] = {{End::kRound, End::kNone}, {End::kNone, End::kNone}, {End::kNone, End::kRound}};
    for (int part = 0; part < 3; ++part) {
      const std::string name = sheath + std::to_string(part) + ".srd";
      out.push_back({name, {{"piece", look == 2 ? Glow(kBlade, 22.0f)
                                                : Piece(ink(kSheath), ink(kBlade), 22.0f, sheath_ends[part][0],
                                                        sheath_ends[part][1])}}});
    }
    out.push_back({blade + "0.srd", {{"piece", look == 2 ? Glow(kBlade, 9.0f)
                                                          : Piece(ink(kSteel), ink(kWhite), 9.0f, End::kPoint, End::kNone)}}});
    out.push_back({blade + "1.srd", {{"piece", look == 2 ? Glow(kBlade, 9.0f)
                                                          : Piece(ink(kSteel), ink(kWhite), 9.0f, End::kNone, End::kNone)}}});
    out.push_back({hilt, {{"piece", look == 2 ? Glow(kBlade, 30.0f, 512) : Hilt(ink(kHilt), ink(kWhite))}}});
  }
  return out;
}

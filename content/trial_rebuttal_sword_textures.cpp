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

// 128 x 256, pivot at the left middle (the list draws from (0, 128)): a
// band of `half` rows either side of the middle with a rim.
Canvas Piece(Color fill, Color rim, float half) {
  Canvas c(128, 256);
  c.Paint([=](float, float y) {
    const float d = std::fabs(y - 128.0f);
    if (d > half + 1.0f) return Color{0, 0, 0, 0};
    const float edge = std::clamp(half + 1.0f - d, 0.0f, 1.0f);
    const Color ink = d > half - 3.0f ? rim : fill;
    return Color{ink.r, ink.g, ink.b, ink.a * edge};
  });
  return c;
}

// The glow over a piece: soft and fading away from the middle.
Canvas Glow(Color ink, float half) {
  Canvas c(128, 256);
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
  // Sheath, blade, hilt: their fills, rims and half heights.
  const Color fills[3] = {kSheath, kSteel, kHilt};
  const Color rims[3] = {kBlade, kWhite, kWhite};
  const float halves[3] = {22.0f, 9.0f, 16.0f};
  TrialHudContainer sword{"t_kotonoha/texture.srd", {}};
  for (int look = 0; look < 3; ++look)
    for (int part = 0; part < 3; ++part)
      for (int half = 0; half < 2; ++half) {
        const std::string name = "sword_" + std::to_string(sword.pictures.size());
        if (look == 0) sword.pictures.emplace_back(name, Piece(fills[part], rims[part], halves[part]));
        else if (look == 1) sword.pictures.emplace_back(name, Piece(Dim(fills[part]), Dim(rims[part]), halves[part]));
        else sword.pictures.emplace_back(name, Glow(kBlade, halves[part]));
      }
  out.push_back(std::move(sword));
  return out;
}

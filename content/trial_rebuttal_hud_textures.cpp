#include "trial_rebuttal_hud_textures.h"

#include <algorithm>
#include <cmath>

using sdf::Canvas;
using sdf::Color;

namespace {

const Color kBlade{0.55f, 0.95f, 1.0f, 1};
const Color kGold{1.0f, 0.84f, 0.35f, 1};
const Color kRed{1.0f, 0.30f, 0.22f, 1};
const Color kGreen{0.45f, 1.0f, 0.55f, 1};
const Color kWhite{1, 1, 1, 1};

// 64 x 8: a line that fades towards both long edges (the texture runs along it).
Canvas Line(Color ink) {
  Canvas c(64, 8);
  c.Paint([=](float, float y) {
    const float d = std::fabs(y - 4.0f) / 4.0f;
    return Color{ink.r, ink.g, ink.b, std::clamp(1.3f * (1.0f - d), 0.0f, 1.0f)};
  });
  return c;
}

// 64 x 64: a diamond mark in a ring.
Canvas Mark(Color ink) {
  Canvas c(64, 64);
  c.Fill(sdf::Ring(32, 32, 26, 2.5f), ink);
  c.Fill([](float x, float y) { return (std::fabs(x - 32) + std::fabs(y - 32)) - 12.0f; }, ink);
  return c;
}

// 128 x 128: a thin ring with four marks on it.
Canvas Guide(Color ink) {
  Canvas c(128, 128);
  c.Fill(sdf::Ring(64, 64, 56, 2), Color{ink.r, ink.g, ink.b, 0.8f});
  for (int i = 0; i < 4; ++i) {
    const float a = i * 3.14159265f / 2;
    c.Fill(sdf::Circle(64 + std::cos(a) * 56, 64 + std::sin(a) * 56, 5), ink);
  }
  return c;
}

// 256 x 32: a cut, bright in the middle and thin at both ends.
Canvas Cut(Color ink) {
  Canvas c(256, 32);
  c.Paint([=](float x, float y) {
    const float along = 1.0f - std::fabs(x - 128) / 128;
    const float half = 2.0f + 12.0f * along;
    const float d = std::fabs(y - 16) / half;
    const Color core = sdf::Mix(ink, kWhite, std::clamp(1.0f - d * 2.0f, 0.0f, 1.0f));
    return Color{core.r, core.g, core.b, std::clamp(1.0f - d, 0.0f, 1.0f) * along};
  });
  return c;
}

// 128 x 128: a round burst, brightest in the middle.
Canvas Burst(Color ink) {
  Canvas c(128, 128);
  c.Paint([=](float x, float y) {
    const float d = std::min(1.0f, std::hypot(x - 64, y - 64) / 62);
    const Color core = sdf::Mix(kWhite, ink, d);
    return Color{core.r, core.g, core.b, (1 - d) * (1 - d)};
  });
  return c;
}

// 64 x 64: a frame along the edges, clear inside.
Canvas Frame(Color ink) {
  Canvas c(64, 64);
  c.Paint([=](float x, float y) {
    const float edge = std::min(std::min(x, 64 - x), std::min(y, 64 - y)) / 6.0f;
    return Color{ink.r, ink.g, ink.b, std::clamp(1.0f - edge, 0.0f, 1.0f) * 0.8f};
  });
  return c;
}

// 480 x 60: a dark band fading out at its long edges, tinted.
Canvas Band(Color tint) {
  Canvas c(480, 60);
  c.Paint([=](float, float y) {
    const float edge = 1.0f - std::fabs(y - 30.0f) / 30.0f;
    return Color{tint.r * 0.2f, tint.g * 0.2f, tint.b * 0.2f, 0.85f * std::sqrt(edge)};
  });
  return c;
}

// 128 x 48: a plate with a rim.
Canvas Plate(Color rim) {
  Canvas c(128, 48);
  c.Fill(sdf::RoundBox(64, 24, 62, 22, 8), Color{0.05f, 0.10f, 0.16f, 0.85f});
  c.Fill([](float x, float y) { return std::fabs(sdf::RoundBox(64, 24, 62, 22, 8)(x, y)) - 1.0f; }, rim);
  return c;
}

}  // namespace

std::vector<TrialHudContainer> TrialRebuttalHudContainers() {
  std::vector<TrialHudContainer> out;
  out.push_back({"t_hr_zan_pointer_line.srd", {{"line", Line(kBlade)}}});
  out.push_back({"t_hr_zan_pointer_ico.srd", {{"mark", Mark(kBlade)}}});
  out.push_back({"t_hr_zan_pointer_l_ico.srd", {{"mark", Mark(kGold)}}});
  out.push_back({"t_hr_zan_pointer_guide.srd", {{"guide", Guide(kBlade)}}});
  out.push_back({"t_hr_zan_pointer_l_guide.srd", {{"guide", Guide(kGold)}}});
  out.push_back({"t_hr_line.srd", {{"line", Line(kWhite)}}});
  out.push_back({"t_hr_slash_ef.srd", {{"cut", Cut(kBlade)}}});
  out.push_back({"t_hr_slash_ef_l.srd", {{"cut", Cut(kGold)}}});
  out.push_back({"t_hr_bomb.srd", {{"burst", Burst(kRed)}}});
  out.push_back({"t_hr_bomb_02.srd", {{"burst", Burst(kGold)}}});
  out.push_back({"t_hr_frame.srd", {{"frame", Frame(kBlade)}}});
  out.push_back({"t_hr_ef_hit.srd", {{"burst", Burst(kBlade)}}});
  out.push_back({"t_hr_ef_hit_ok.srd", {{"burst", Burst(kGreen)}}});
  out.push_back({"t_hr_ef_hit_ng.srd", {{"burst", Burst(kRed)}}});
  out.push_back({"t_hr_break.srd", {{"band", Band(kRed)}}});
  out.push_back({"t_hr_seri_cutin.srd", {{"band", Band(kBlade)}}});
  out.push_back({"t_hr_hatten.srd", {{"band", Band(kGold)}}});
  out.push_back({"t_hr_gyaku_hatten.srd", {{"band", Band(kRed)}}});
  out.push_back({"t_hr_seri_clear.srd", {{"band", Band(kGreen)}}});
  out.push_back({"t_hr_seri_fail.srd", {{"band", Band(kRed)}}});
  out.push_back({"t_hr_seri_push.srd", {{"plate", Plate(kGold)}}});
  out.push_back({"t_hr_slash.srd", {{"plate", Plate(kBlade)}}});
  return out;
}

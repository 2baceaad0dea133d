#include "trial_debate_hud_textures.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "result_screen_textures.h"

namespace {

using sdf::Canvas;
using sdf::Color;

const Color kWhite{1, 1, 1, 1};
const Color kAim{0.55f, 0.92f, 1.0f, 1};
const Color kLock{1.0f, 0.45f, 0.20f, 1};
const Color kLie{0.72f, 0.30f, 1.0f, 1};
const Color kGold{1.0f, 0.84f, 0.35f, 1};

// 128 x 128: a ring with four ticks pointing in and a dot in the middle.
Canvas Reticle(Color ink) {
  Canvas c(128, 128);
  c.Fill(sdf::Ring(64, 64, 48, 3.5f), ink);
  c.Fill(sdf::Segment(64, 4, 64, 30, 3), ink);
  c.Fill(sdf::Segment(64, 98, 64, 124, 3), ink);
  c.Fill(sdf::Segment(4, 64, 30, 64, 3), ink);
  c.Fill(sdf::Segment(98, 64, 124, 64, 3), ink);
  c.Fill(sdf::Circle(64, 64, 4), ink);
  return c;
}

// 64 x 64: a soft round glow, brightest in the middle.
Canvas Glow(Color inner) {
  Canvas c(64, 64);
  c.Paint([=](float x, float y) {
    const float d = std::min(1.0f, std::hypot(x - 32, y - 32) / 31);
    return Color{inner.r, inner.g, inner.b, (1 - d) * (1 - d) * inner.a};
  });
  return c;
}

// 128 x 128: eight rays from the middle, a glow under them.
Canvas Burst(Color ink) {
  Canvas c(128, 128);
  c.Paint([=](float x, float y) {
    const float d = std::min(1.0f, std::hypot(x - 64, y - 64) / 40);
    return Color{ink.r, ink.g, ink.b, (1 - d) * 0.8f};
  });
  for (int i = 0; i < 8; ++i) {
    const float a = i * 3.14159265f / 4, r = i % 2 == 0 ? 60.0f : 40.0f;
    c.Fill(sdf::Segment(64, 64, 64 + std::cos(a) * r, 64 + std::sin(a) * r, i % 2 == 0 ? 4.0f : 2.5f), ink);
  }
  c.Fill(sdf::Circle(64, 64, 10), kWhite);
  return c;
}

// 64 x 64: a white cross in a ring (the miss colours it).
Canvas Cross() {
  Canvas c(64, 64);
  c.Fill(sdf::Ring(32, 32, 26, 3), kWhite);
  c.Fill(sdf::Segment(18, 18, 46, 46, 4), kWhite);
  c.Fill(sdf::Segment(46, 18, 18, 46, 4), kWhite);
  return c;
}

// 64 x 64: two rings, the noise statement's hit.
Canvas DoubleRing(Color ink) {
  Canvas c(64, 64);
  c.Fill(sdf::Ring(32, 32, 28, 2.5f), ink);
  c.Fill(sdf::Ring(32, 32, 16, 3.5f), ink);
  return c;
}

// 64 x 64: the weak point's diamond with a bright core.
Canvas Diamond() {
  Canvas c(64, 64);
  const auto diamond = [](float x, float y) { return (std::fabs(x - 32) + std::fabs(y - 32)) * 0.7071f - 20; };
  c.Fill([&](float x, float y) { return std::fabs(diamond(x, y)) - 3; }, kGold);
  c.Fill([&](float x, float y) { return diamond(x, y) + 8; }, Color{1, 0.95f, 0.7f, 0.9f});
  return c;
}

// 32 x 128: a tracer, bright at its head (the top), fading down its tail.
Canvas Tracer(Color ink) {
  Canvas c(32, 128);
  c.Fill(sdf::RoundBox(16, 64, 6, 60, 6), [=](float, float y) {
    return Color{ink.r, ink.g, ink.b, std::max(0.0f, 1 - y / 128)};
  });
  c.Fill(sdf::Circle(16, 10, 7), kWhite);
  return c;
}

// 256 x 48: the refutation word's band, dark in the middle, fading at its ends.
Canvas WordBand(Color rim) {
  Canvas c(256, 48);
  c.Paint([=](float x, float) {
    const float edge = std::min(1.0f, std::min(x, 256 - x) / 48);
    return Color{0.06f, 0.04f, 0.08f, 0.85f * edge};
  });
  c.Fill(sdf::Segment(24, 3, 232, 3, 1.5f), rim);
  c.Fill(sdf::Segment(24, 45, 232, 45, 1.5f), rim);
  return c;
}

Canvas Plate(Color fill) {
  Canvas c(96, 64);
  c.Fill(sdf::RoundBox(48, 32, 46, 30, 10), fill);
  return c;
}

// 96 x 54 stretched over the screen: clear in the middle, dark at the edges.
Canvas Vignette(Color edge) {
  Canvas c(96, 54);
  c.Paint([=](float x, float y) {
    const float dx = (x - 48) / 48, dy = (y - 27) / 27;
    const float d = std::clamp(std::hypot(dx, dy) - 0.55f, 0.0f, 1.0f) / 0.6f;
    return Color{edge.r, edge.g, edge.b, std::min(1.0f, d) * edge.a};
  });
  return c;
}

// 96 x 54 stretched over the screen: a frame along the edges.
Canvas EdgeFrame(Color ink) {
  Canvas c(96, 54);
  c.Fill([](float x, float y) { return std::fabs(sdf::RoundBox(48, 27, 45, 24, 4)(x, y)) - 1.2f; }, ink);
  return c;
}

// 64 x 40: two triangles pointing right.
Canvas FastForward() {
  Canvas c(64, 40);
  for (const float x0 : {8.0f, 32.0f}) {
    c.Fill([=](float x, float y) {
      return std::max(x0 - x, std::fabs(y - 20) * 1.2f + (x - x0) * 0.9f - 20);
    }, kWhite);
  }
  return c;
}

// 128 x 16: a bar track or its fill.
Canvas Bar(Color ink) {
  Canvas c(128, 16);
  c.Fill(sdf::RoundBox(64, 8, 62, 6, 6), ink);
  return c;
}

// 32 x 32: a spark, a small four-pointed star.
Canvas Spark() {
  Canvas c(32, 32);
  c.Paint([](float x, float y) {
    const float dx = std::fabs(x - 16), dy = std::fabs(y - 16);
    const float arms = std::min(dx * dy / 10 + std::max(dx, dy) / 14, 2.0f);
    return Color{1, 0.93f, 0.6f, std::max(0.0f, 1 - arms)};
  });
  return c;
}

}  // namespace

std::vector<TrialHudContainer> TrialDebateHudContainers() {
  std::vector<TrialHudContainer> out;
  out.push_back({"t_cursor.srd", {{"aim", Reticle(kAim)}, {"lock", Reticle(kLock)}, {"aim_uso", Reticle(kLie)}}});
  out.push_back({"t_ef_hit.srd", {{"burst", Burst(kGold)}}});
  out.push_back({"t_ef_hit_fail.srd", {{"cross", Cross()}}});
  out.push_back({"t_ef_gaya_hit.srd", {{"rings", DoubleRing(Color{0.6f, 0.95f, 1, 1})}}});
  out.push_back({"t_ef_gaya_fail.srd", {{"cross", Cross()}}});
  out.push_back({"t_ef_vpoint.srd", {{"diamond", Diamond()}}});
  out.push_back({"t_ef_silencer.srd",
                 {{"shot", Tracer(kAim)}, {"shot_shootgun", Tracer(kLock)}, {"shot_gre", Tracer(kGold)}}});
  TrialHudContainer number{"t_ef_gaya_hit_tx.srd", {{"plate", Plate(Color{0.05f, 0.10f, 0.16f, 0.85f})}}};
  for (int d = 0; d <= 9; ++d) number.pictures.emplace_back("digit_" + std::to_string(d), SevenSegmentDigit(d, kGold));
  out.push_back(std::move(number));
  out.push_back({"t_ef_vekto_hit_tx.srd", {{"band", WordBand(kGold)}}});
  out.push_back({"t_skill_shootgun.srd", {{"burst", Burst(kLock)}}});
  out.push_back({"t_gre_ef.srd", {{"burst", Burst(Color{1, 0.6f, 0.2f, 1})}, {"smoke", Glow(Color{0.4f, 0.4f, 0.4f, 0.8f})}}});
  out.push_back({"t_concentrate.srd", {{"edges", Vignette(Color{0.02f, 0.05f, 0.12f, 0.85f})}}});
  out.push_back({"t_fast_forward.srd", {{"mark", FastForward()}}});
  out.push_back({"t_untrue_gauge.srd", {{"track", Bar(Color{0, 0, 0, 0.6f})}, {"fill", Bar(kLie)}}});
  out.push_back({"t_untrue_frame.srd", {{"frame", EdgeFrame(kLie)}}});
  out.push_back({"t_untrue_bg.srd", {{"tint", Vignette(Color{0.30f, 0.05f, 0.40f, 0.7f})}}});
  out.push_back({"event_spark.srd", {{"spark", Spark()}}});
  out.push_back({"t_skill_shishinpui.srd", {{"hint", Glow(kGold)}, {"spark", Spark()}}});
  return out;
}

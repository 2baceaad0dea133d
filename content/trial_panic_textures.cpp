#include "trial_panic_textures.h"

#include <algorithm>
#include <cmath>

using sdf::Canvas;
using sdf::Color;

namespace {

const Color kRed{1.0f, 0.22f, 0.18f, 1};
const Color kWhite{1, 1, 1, 1};

// 32 x 8, drawn 40 wide across the screen: a white core fading into red at
// both long edges (the texture runs across the line).
Canvas DividerLine() {
  Canvas c(32, 8);
  c.Paint([](float x, float) {
    const float d = std::fabs(x - 16.0f) / 16.0f;
    const float core = std::clamp(1.0f - d * 5.0f, 0.0f, 1.0f);
    const Color glow = sdf::Mix(kRed, kWhite, core);
    return Color{glow.r, glow.g, glow.b, std::clamp(1.2f * (1.0f - d), 0.0f, 1.0f)};
  });
  return c;
}

// 64 x 64: a dark veil, darker towards its edges.
Canvas Veil() {
  Canvas c(64, 64);
  c.Paint([](float x, float y) {
    const float d = std::min(1.0f, std::hypot(x - 32, y - 32) / 45);
    return Color{0.05f, 0.0f, 0.02f, 0.45f + 0.35f * d};
  });
  return c;
}

// 128 x 128: a ring struck through, the mark of a lane whose words are off.
Canvas StruckRing() {
  Canvas c(128, 128);
  c.Fill(sdf::Ring(64, 64, 50, 6), kRed);
  c.Fill(sdf::Segment(28, 100, 100, 28, 6), kRed);
  return c;
}

// 480 x 60, shown at 1920 x 240: a dark red band fading out at its long edges.
Canvas Band() {
  Canvas c(480, 60);
  c.Paint([](float, float y) {
    const float edge = 1.0f - std::fabs(y - 30.0f) / 30.0f;
    return Color{0.16f, 0.02f, 0.02f, 0.85f * std::sqrt(edge)};
  });
  return c;
}

// 160 x 48, shown at 640 x 192: a window with a red rim.
Canvas Window() {
  Canvas c(160, 48);
  c.Fill(sdf::RoundBox(80, 24, 78, 22, 6), Color{0.06f, 0.04f, 0.08f, 0.9f});
  c.Fill([](float x, float y) { return std::fabs(sdf::RoundBox(80, 24, 78, 22, 6)(x, y)) - 1.0f; }, kRed);
  return c;
}

// 64 x 64: the loading effect's panel, red over black.
Canvas LoadPanel() {
  Canvas c(64, 64);
  c.Fill(sdf::RoundBox(32, 32, 30, 30, 6), Color{0.20f, 0.03f, 0.03f, 0.85f});
  c.Fill([](float x, float y) { return std::fabs(sdf::RoundBox(32, 32, 30, 30, 6)(x, y)) - 1.0f; }, kRed);
  return c;
}

}  // namespace

std::vector<TrialHudContainer> TrialPanicContainers() {
  std::vector<TrialHudContainer> out;
  out.push_back({"t_panic_line.srd", {{"line", DividerLine()}}});
  out.push_back({"t_panic_word_off.srd", {{"veil", Veil()}, {"mark", StruckRing()}}});
  out.push_back({"t_panic_start.srd", {{"band", Band()}}});
  out.push_back({"cutin_panic.srd", {{"band", Band()}}});
  out.push_back({"t_panic_in_window.srd", {{"window", Window()}}});
  out.push_back({"t_bullet_in_ef_panic.srd", {{"panel", LoadPanel()}}});
  return out;
}

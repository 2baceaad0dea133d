#pragma once
// The pictures of the cut-in screen's three packages (make_flash_textures):
//   adv_kinemax_3.srd   0-2 the panels' frame looks (the message window's look
//                       picks one into slot 1), 3 the plate behind a panel,
//                       4-6 stand-ins for the views (the screen binds the
//                       views' pictures there), 7 a speech line
//   adv_dot_filter.srd  0 the dots over the background, 1 the mascot
//   common_bg.srd       0 a stand-in for the background picture (view 0 or
//                       the screen's capture is bound there)
#include <cmath>

#include "sdf_canvas.h"

namespace cutin_textures {

using sdf::Canvas;
using sdf::Color;
using sdf::Flat;

// 16 x 16: a frame bar, lighter along its middle.
inline Canvas FrameBar(Color edge, Color middle) {
  Canvas c(16, 16);
  c.Paint([=](float, float y) { return sdf::Mix(edge, middle, 1.0f - std::fabs(y - 8.0f) / 8.0f); });
  return c;
}

// 64 x 64: the plate behind a panel, dark with a faint diagonal sheen.
inline Canvas Plate() {
  Canvas c(64, 64);
  c.Paint([](float x, float y) {
    return sdf::Mix(Color{0.05f, 0.07f, 0.14f, 0.92f}, Color{0.14f, 0.18f, 0.30f, 0.92f}, (x + y) / 128.0f);
  });
  return c;
}

// 128 x 32: three short strokes fanning out, the lines of a speaking panel.
inline Canvas SpeechLine() {
  Canvas c(128, 32);
  const Color white{1, 1, 1, 1};
  c.Fill(sdf::Segment(10, 26, 40, 6, 3), white);
  c.Fill(sdf::Segment(52, 28, 64, 4, 3), white);
  c.Fill(sdf::Segment(88, 26, 118, 6, 3), white);
  return c;
}

// 480 x 270, shown at 1920 x 1080: round dots on a 12-texel grid, the rows offset by half.
inline Canvas Dots() {
  Canvas c(480, 270);
  c.Paint([](float x, float y) {
    const float row = std::floor(y / 12.0f);
    const float ox = std::fmod(x + (std::fmod(row, 2.0f) != 0.0f ? 6.0f : 0.0f), 12.0f) - 6.0f;
    const float oy = std::fmod(y, 12.0f) - 6.0f;
    const float d = std::hypot(ox, oy) - 2.5f;
    const float a = std::clamp(0.5f - d, 0.0f, 1.0f);
    return Color{1, 1, 1, a * 0.55f};
  });
  return c;
}

// 128 x 128: the mascot, a round lantern sprite with two eyes and a handle.
inline Canvas Mascot() {
  Canvas c(128, 128);
  c.Fill(sdf::Ring(64, 22, 14, 3), Color{0.35f, 0.30f, 0.25f, 1});
  c.Fill(sdf::Circle(64, 74, 44), Color{0.98f, 0.78f, 0.30f, 1});
  c.Fill(sdf::Circle(64, 74, 38), Color{1.0f, 0.90f, 0.55f, 1});
  c.Fill(sdf::Circle(48, 68, 6), Color{0.15f, 0.10f, 0.08f, 1});
  c.Fill(sdf::Circle(80, 68, 6), Color{0.15f, 0.10f, 0.08f, 1});
  c.Fill(sdf::Segment(54, 90, 74, 90, 2.5f), Color{0.55f, 0.25f, 0.15f, 1});
  return c;
}

}  // namespace cutin_textures

#include "status_ring_textures.h"

#include <algorithm>
#include <cmath>

using sdf::Canvas;
using sdf::Color;

namespace {

constexpr float kPi = 3.14159265358979f;
const Color kInk{0.85f, 0.93f, 1.0f, 1};
const Color kAffirm{1.0f, 0.78f, 0.32f, 1};
const Color kDeny{0.38f, 0.62f, 1.0f, 1};

// 256 x 256: the answers' ring, centred, radius 120 on screen (the pointer's
// reach) and 70 between the inner and the outer answers; eight spokes part
// the sectors, the first straight up.
Canvas Ring() {
  Canvas c(256, 256);
  c.Fill(sdf::Circle(128, 128, 122), Color{0.04f, 0.07f, 0.12f, 0.55f});
  c.Fill(sdf::Ring(128, 128, 121, 2.0f), kInk);
  c.Fill(sdf::Ring(128, 128, 70, 1.2f), Color{kInk.r, kInk.g, kInk.b, 0.7f});
  for (int i = 0; i < 8; ++i) {
    // Sector edges lie half a sector either side of each answer's direction.
    const float a = (i * 45.0f - 90.0f + 22.5f) * kPi / 180.0f;
    c.Fill(sdf::Segment(128 + std::cos(a) * 24, 128 + std::sin(a) * 24, 128 + std::cos(a) * 120,
                        128 + std::sin(a) * 120, 0.9f),
           Color{kInk.r, kInk.g, kInk.b, 0.5f});
  }
  c.Fill(sdf::Circle(128, 128, 5), kInk);
  return c;
}

// 256 x 256: a soft glow over the ring, tinted by the answer's kind.
Canvas Glow(Color tint) {
  Canvas c(256, 256);
  c.Paint([=](float x, float y) {
    const float d = std::hypot(x - 128, y - 128) / 126;
    const float a = d > 1 ? 0 : 0.45f * (1 - std::fabs(d - 0.75f) / 0.75f);
    return Color{tint.r, tint.g, tint.b, std::clamp(a, 0.0f, 1.0f)};
  });
  return c;
}

// 128 x 32: the plate the chosen answer's words stand on.
Canvas Plate() {
  Canvas c(128, 32);
  c.Fill(sdf::RoundBox(64, 16, 62, 14, 8), Color{0.04f, 0.07f, 0.12f, 0.8f});
  c.Fill([](float x, float y) { return std::fabs(sdf::RoundBox(64, 16, 62, 14, 8)(x, y)) - 0.8f; }, kInk);
  return c;
}

// 64 x 64: the pointer, a bright dot in a thin ring.
Canvas Pointer() {
  Canvas c(64, 64);
  c.Fill(sdf::Ring(32, 32, 24, 2.5f), kInk);
  c.Fill(sdf::Circle(32, 32, 10), Color{1, 1, 1, 1});
  return c;
}

// 128 x 32: the level-up banner, gold fading to the right.
Canvas Banner() {
  Canvas c(128, 32);
  c.Fill(sdf::RoundBox(64, 16, 62, 14, 6), [](float x, float) {
    const float t = std::clamp(x / 128.0f, 0.0f, 1.0f);
    return Color{0.55f - 0.25f * t, 0.36f - 0.16f * t, 0.08f, 0.9f - 0.5f * t};
  });
  return c;
}

// 32 x 32: a four-pointed spark beside the banner's words.
Canvas Spark() {
  Canvas c(32, 32);
  c.Fill(sdf::Segment(16, 2, 16, 30, 2.0f), kAffirm);
  c.Fill(sdf::Segment(2, 16, 30, 16, 2.0f), kAffirm);
  c.Fill(sdf::Circle(16, 16, 4.5f), Color{1, 1, 0.9f, 1});
  return c;
}

}  // namespace

std::vector<StatusRingContainer> StatusRingContainers() {
  std::vector<StatusRingContainer> out;
  out.push_back({"adv_reaction_voice.srd",
                 {{"ring", Ring()}, {"affirm", Glow(kAffirm)}, {"deny", Glow(kDeny)}, {"plate", Plate()}}});
  out.push_back({"adv_reaction_voice_icon.srd", {{"pointer", Pointer()}}});
  out.push_back({"adv_levelup.srd", {{"banner", Banner()}, {"spark", Spark()}}});
  return out;
}

#include "gallery_bg_textures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// A namespace of its own: the file is compiled in a chunk with the other pictures.
namespace gallery_bg {

using sdf::Canvas;
using sdf::Color;
using sdf::Mix;

struct Palette {
  Color top, bottom;  // the gradient, top to bottom
  Color glow;         // behind the menus' heading
  Color accent;       // rules, lattice and frames
};

constexpr Palette kPalettes[kGalleryBgCount] = {
    // Night glass: the message windows' teal on deep blue.
    {{0.06f, 0.12f, 0.22f, 1}, {0.02f, 0.03f, 0.08f, 1}, {0.20f, 0.40f, 0.55f, 1}, {0.55f, 0.78f, 0.86f, 1}},
    // Dusk: plum with amber.
    {{0.18f, 0.08f, 0.20f, 1}, {0.05f, 0.02f, 0.07f, 1}, {0.50f, 0.24f, 0.30f, 1}, {0.98f, 0.76f, 0.46f, 1}},
    // Harbour: dark sea green with pale mint.
    {{0.04f, 0.16f, 0.16f, 1}, {0.01f, 0.04f, 0.06f, 1}, {0.16f, 0.42f, 0.38f, 1}, {0.62f, 0.95f, 0.82f, 1}},
};

Color WithAlpha(Color c, float a) { return Color{c.r, c.g, c.b, a}; }

// The distance to the nearest line of a lattice of diamonds (lines at 45
// degrees, `pitch` texels apart).
float LatticeDistance(float x, float y, float pitch) {
  const auto line = [pitch](float v) {
    const float m = std::fmod(std::fabs(v), pitch);
    return std::min(m, pitch - m);
  };
  return std::min(line(x + y), line(x - y)) * 0.7071f;
}

// A row of small picture frames along the edge at `y`: a rim, a dim picture
// in it with a hill and a sun (the gallery's pictures, far off). With
// `open_middle` the middle three are left out, where the menus' button hints
// stand.
void FrameRow(Canvas* c, float y, const Palette& p, int seed, bool open_middle) {
  const float width = 34, height = 22, gap = 14;
  const int count = 9;
  const float start = 240.0f - (count * width + (count - 1) * gap) / 2.0f + width / 2.0f;
  for (int i = 0; i < count; ++i) {
    if (open_middle && i >= count / 2 - 1 && i <= count / 2 + 1) continue;
    const float x = start + i * (width + gap);
    // The middle frames are fainter: the menus' text stands above them.
    const float fade = 0.35f + 0.65f * std::min(std::fabs(x - 240.0f) / 200.0f, 1.0f);
    c->Fill(sdf::RoundBox(x, y, width / 2, height / 2, 1.5f), WithAlpha(p.accent, 0.30f * fade));
    c->Fill(sdf::RoundBox(x, y, width / 2 - 1.5f, height / 2 - 1.5f, 1), WithAlpha(p.bottom, 0.9f));
    const float sky = float((i * 7 + seed * 3) % 5) / 5.0f;
    c->Fill(sdf::RoundBox(x, y, width / 2 - 2.5f, height / 2 - 2.5f, 0.5f), [=](float, float ty) {
      return WithAlpha(Mix(p.glow, p.top, (ty - y + height / 2) / height), 0.45f * fade);
    });
    c->Fill(sdf::Circle(x - 8 + sky * 16, y - 3, 2.2f), WithAlpha(p.accent, 0.45f * fade));
    c->Fill(
        [=](float px, float py) {
          const float hill = y + 6 - 3.5f * std::cos((px - x) * 0.25f + float(i + seed));
          return std::max({hill - py, std::fabs(px - x) - (width / 2 - 2.5f), py - (y + height / 2 - 2.5f)});
        },
        WithAlpha(p.bottom, 0.55f * fade));
  }
}

Canvas Background(const Palette& p, int seed) {
  Canvas c(480, 270);
  // The gradient, lifted by a soft glow behind the heading and darkened at
  // the corners.
  c.Paint([&](float x, float y) {
    Color base = Mix(p.top, p.bottom, y / 270.0f);
    const float glow =
        std::exp(-((x - 240) * (x - 240) / (2 * 130.0f * 130.0f) + (y - 70) * (y - 70) / (2 * 60.0f * 60.0f)));
    base = Mix(base, p.glow, 0.45f * glow);
    const float corner = std::hypot((x - 240) / 240.0f, (y - 135) / 135.0f);
    return Mix(base, Color{0, 0, 0, 1}, std::clamp((corner - 0.8f) * 0.6f, 0.0f, 0.35f));
  });
  // A faint diamond lattice over all of it.
  c.Fill([](float x, float y) { return LatticeDistance(x, y, 24.0f) - 0.35f; }, WithAlpha(p.accent, 0.05f));
  // Two rules that fade out to the sides, inside the frame rows.
  for (const float y : {34.0f, 236.0f}) {
    c.Fill(sdf::RoundBox(240, y, 220, 0.6f, 0.6f), [&](float x, float) {
      return WithAlpha(p.accent, 0.35f * std::clamp((1.0f - std::fabs(x - 240) / 220.0f) * 2.0f, 0.0f, 1.0f));
    });
  }
  FrameRow(&c, 16, p, seed, false);
  FrameRow(&c, 254, p, seed + 1, true);
  return c;
}

}  // namespace gallery_bg

std::vector<GalleryBgContainer> GalleryBgContainers() {
  std::vector<GalleryBgContainer> out;
  for (int n = 0; n < kGalleryBgCount; ++n) {
    char name[32];
    std::snprintf(name, sizeof(name), "g_bg_%02d.srd", n);
    out.push_back({name, {{"background", gallery_bg::Background(gallery_bg::kPalettes[n], n)}}});
  }
  return out;
}

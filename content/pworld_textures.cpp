#include "pworld_textures.h"

#include <algorithm>
#include <cmath>

namespace {

using sdf::Canvas;
using sdf::Circle;
using sdf::Color;
using sdf::Flat;
using sdf::Mix;
using sdf::RoundBox;

// The program world's look: a green terminal on deep teal.
const Color kDeep{0.04f, 0.16f, 0.18f, 0.92f};
const Color kGlow{0.35f, 0.95f, 0.70f, 1};
const Color kPale{0.85f, 1.0f, 0.92f, 1};
const Color kClear{0, 0, 0, 0};

// 512 x 96: a panel with a thin bright border and faint scan lines.
Canvas Panel(int w, int h) {
  Canvas c(w, h);
  const float hw = w / 2.0f, hh = h / 2.0f;
  c.Fill(RoundBox(hw, hh, hw - 1, hh - 1, 10), [=](float, float y) {
    const float scan = (static_cast<int>(y) / 3) % 2 == 0 ? 0.0f : 0.04f;
    return Color{kDeep.r + scan, kDeep.g + scan, kDeep.b + scan, kDeep.a};
  });
  c.Fill([=](float x, float y) { return std::fabs(RoundBox(hw, hh, hw - 2, hh - 2, 9)(x, y)) - 1.5f; }, kGlow);
  return c;
}

// 128 x 128: a round face for the speaker's icon.
Canvas Face() {
  Canvas c(128, 128);
  c.Fill(Circle(64, 64, 58), Color{0.30f, 0.55f, 0.60f, 1});
  c.Fill(Circle(46, 56, 7), kDeep);
  c.Fill(Circle(82, 56, 7), kDeep);
  c.Fill(RoundBox(64, 88, 18, 4, 4), kDeep);
  return c;
}

// 128 x 128: nobody's: the dark disc alone.
Canvas NobodyFace() {
  Canvas c(128, 128);
  c.Fill(Circle(64, 64, 58), Color{0.10f, 0.30f, 0.34f, 1});
  return c;
}

// 128 x 128: a speaker's own face: skin, a cap of hair and a smile.
Canvas SpeakerFace(Color skin, Color hair) {
  Canvas c(128, 128);
  c.Fill(Circle(64, 64, 58), Color{0.10f, 0.30f, 0.34f, 1});
  c.Fill(Circle(64, 70, 44), skin);
  c.Fill([](float x, float y) { return std::max(Circle(64, 62, 48)(x, y), y - 48.0f); }, hair);
  c.Fill(Circle(48, 70, 6), kDeep);
  c.Fill(Circle(80, 70, 6), kDeep);
  c.Fill([](float x, float y) { return std::max(std::fabs(std::hypot(x - 64, y - 80) - 14.0f) - 2.5f, 86.0f - y); },
         kDeep);
  return c;
}

Canvas RingPicture(int size, float half_width, Color color) {
  Canvas c(size, size);
  const float m = size / 2.0f;
  c.Fill(sdf::Ring(m, m, m - half_width - 2, half_width), color);
  return c;
}

// 64 x 64: a downward arrow.
Canvas Arrow() {
  Canvas c(64, 64);
  c.Fill([](float x, float y) { return std::max(std::fabs(x - 32) * 1.2f + (y - 52), 14 - y); }, kGlow);
  return c;
}

// 128 x 48: a bright rounded tag (the auto mark).
Canvas Tag() {
  Canvas c(128, 48);
  c.Fill(RoundBox(64, 24, 60, 20, 10), kGlow);
  c.Fill(RoundBox(64, 24, 52, 12, 6), kDeep);
  return c;
}

// 32 x 128: a bar, bright at its top.
Canvas Bar() {
  Canvas c(32, 128);
  c.Fill(RoundBox(16, 64, 14, 63, 4), [](float, float y) { return Mix(kPale, kGlow, y / 128.0f); });
  return c;
}

// 512 x 512: a soft ring that darkens the edges (the zoom's vignette).
Canvas Vignette() {
  Canvas c(512, 512);
  c.Paint([](float x, float y) {
    const float r = std::hypot(x - 256, y - 256) / 256.0f;
    const float a = std::clamp((r - 0.55f) * 2.2f, 0.0f, 0.85f);
    return Color{0.02f, 0.10f, 0.10f, a};
  });
  return c;
}

}  // namespace

std::vector<PWorldContainer> PWorldContainers() {
  std::vector<PWorldContainer> out;
  out.push_back({"p_kaiwa.srd", {{"panel_tex", Panel(512, 96)}, {"base_tex", Panel(256, 48)}}});
  // The window puts the speaker's name and face into slot 0 once they load.
  out.push_back({"p_chara_name.srd", {{"name_tex", Flat(kClear)}, {"old_tex", Flat(kClear)}}});
  out.push_back({"p_chara_icon.srd", {{"face_tex", Face()}, {"ring_tex", RingPicture(128, 5, kGlow)}}});
  out.push_back({"p_common_page.srd", {{"arrow_tex", Arrow()}, {"auto_tex", Tag()}}});
  out.push_back({"p_bgm.srd", {{"panel_tex", Panel(256, 144)}, {"bar_tex", Bar()}, {"cover_tex", Flat(kDeep)}}});
  out.push_back({"p_frame.srd", {{"edge_tex", Flat(kGlow)}}});
  out.push_back({"p_zoom.srd", {{"ring_tex", Vignette()}}});
  // The speakers' faces (chara_<id>_<variant>), packed one a package: Talvi,
  // Veska, and nobody's (998), the bare ring.
  out.push_back({"p_world_icon/chara_000_000.srd",
                 {{"face", SpeakerFace(Color{0.96f, 0.82f, 0.66f, 1}, Color{0.30f, 0.20f, 0.12f, 1})}}});
  out.push_back({"p_world_icon/chara_015_000.srd",
                 {{"face", SpeakerFace(Color{0.90f, 0.74f, 0.62f, 1}, Color{0.85f, 0.30f, 0.40f, 1})}}});
  out.push_back({"p_world_icon/chara_998_000.srd", {{"face", NobodyFace()}}});
  return out;
}

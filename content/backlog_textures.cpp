#include "backlog_textures.h"

#include <algorithm>
#include <cmath>

namespace {

using sdf::Canvas;
using sdf::Circle;
using sdf::Color;
using sdf::RoundBox;
using sdf::Segment;

// 400 x 220, shown at 1600 x 880: the dark glass the lines are read on. Grey,
// as the game tints it with the worn costume's colour (the rim in full, the
// glass darkened).
Canvas Panel() {
  Canvas c(400, 220);
  c.Fill(RoundBox(200, 110, 199, 109, 8), Color{0.95f, 0.95f, 0.95f, 0.95f});
  c.Fill(RoundBox(200, 110, 197, 107, 7), [](float, float y) {
    return sdf::Mix(Color{0.26f, 0.26f, 0.26f, 0.92f}, Color{0.12f, 0.12f, 0.12f, 0.95f}, y / 220.0f);
  });
  return c;
}

// 80 x 16, shown at 320 x 64: the band behind a speaker's name.
Canvas NameBase(Color color) {
  Canvas c(80, 16);
  c.Fill(RoundBox(40, 8, 39, 7, 6), [=](float x, float) {
    const float fade = std::clamp((80.0f - x) / 30.0f, 0.0f, 1.0f);
    return Color{color.r, color.g, color.b, color.a * fade};
  });
  return c;
}

Canvas Swatch(Color color) {
  Canvas c(4, 4);
  c.Fill(RoundBox(2, 2, 2, 2, 0), color);
  return c;
}

// 16 x 16: a speaker's cone with two waves, the line has a voice.
Canvas VoiceMark(Color color) {
  Canvas c(32, 32);
  c.Fill(RoundBox(8, 16, 3, 4, 1), color);
  c.Fill(Segment(9, 16, 15, 9, 2.5f), color);
  c.Fill(Segment(9, 16, 15, 23, 2.5f), color);
  c.Fill(sdf::Ring(14, 16, 7, 1.2f), [=](float x, float) { return Color{color.r, color.g, color.b, x > 18 ? 1.0f : 0.0f}; });
  c.Fill(sdf::Ring(14, 16, 12, 1.2f), [=](float x, float) { return Color{color.r, color.g, color.b, x > 22 ? 1.0f : 0.0f}; });
  return c;
}

// 32 x 32: the ring around the voice mark of the line under the cursor.
Canvas VoiceLit() {
  Canvas c(32, 32);
  c.Fill(Circle(16, 16, 15), [](float x, float y) {
    const float d = std::hypot(x - 16, y - 16) / 15.0f;
    return Color{1.0f, 0.85f, 0.40f, std::max(0.0f, 1.0f - d) * 0.7f};
  });
  return c;
}

// 64 x 64, shown at 160 x 160: a face, head and shoulders on a disc.
Canvas Face(Color back, Color figure) {
  Canvas c(64, 64);
  c.Fill(Circle(32, 32, 31), back);
  // The shoulders end at the disc's rim.
  const auto inside = [=](float x, float y) {
    return Color{figure.r, figure.g, figure.b, std::hypot(x - 32, y - 32) < 30.5f ? figure.a : 0.0f};
  };
  c.Fill(RoundBox(32, 58, 20, 12, 10), inside);
  c.Fill(Circle(32, 26, 12), figure);
  c.Fill(sdf::Ring(32, 32, 31, 1.0f), Color{0.95f, 0.95f, 0.98f, 1});
  return c;
}

// 72 x 14, shown at 288 x 56: a name picture, a tag in the speaker's colour
// with as many bars as the face's tens and ones tell apart.
Canvas NameTag(Color color, int marks) {
  Canvas c(72, 14);
  c.Fill(RoundBox(36, 7, 34, 5, 4), Color{color.r, color.g, color.b, 0.95f});
  for (int i = 0; i < marks; ++i) c.Fill(RoundBox(12.0f + 8 * i, 7, 2, 3, 1), Color{0.05f, 0.05f, 0.08f, 0.9f});
  return c;
}

}  // namespace

std::vector<BacklogContainer> BacklogContainers() {
  const Color talvi{0.95f, 0.62f, 0.30f, 1}, stranger{0.55f, 0.55f, 0.60f, 1}, veska{0.45f, 0.80f, 0.70f, 1};
  const Color sky{0.12f, 0.20f, 0.32f, 1};
  std::vector<std::pair<std::string, Canvas>> p;
  p.emplace_back("base_act", Panel());
  // The panel, the lit name base and the scroll bar are white or grey: the
  // game tints them with the worn costume's colour.
  p.emplace_back("name_base_on", NameBase(Color{1, 1, 1, 0.9f}));
  p.emplace_back("name_base_off", NameBase(Color{0.30f, 0.45f, 0.55f, 0.8f}));
  p.emplace_back("scroll_bar", Swatch(Color{1, 1, 1, 1}));
  p.emplace_back("track_white", Swatch(Color{0.85f, 0.90f, 0.95f, 0.5f}));
  p.emplace_back("track_black", Swatch(Color{0, 0, 0, 0.6f}));
  p.emplace_back("vol", VoiceMark(Color{0.80f, 0.90f, 1.0f, 1}));
  p.emplace_back("vol_on", VoiceLit());
  // Face 0 has two pictures: the protagonist's own look (speakers 300-399
  // and 404) and the everyday one.
  p.emplace_back("chara_icon_000_00.png", Face(sky, Color{0.98f, 0.85f, 0.60f, 1}));
  p.emplace_back("chara_icon_000_01.png", Face(sky, talvi));
  p.emplace_back("chara_icon_001.png", Face(sky, stranger));
  p.emplace_back("chara_icon_015.png", Face(sky, veska));
  p.emplace_back("chara_name_000_US.png", NameTag(talvi, 1));
  p.emplace_back("chara_name_001_US.png", NameTag(stranger, 2));
  p.emplace_back("chara_name_015_US.png", NameTag(veska, 3));
  return {{"common_backlog.srd", std::move(p)}};
}

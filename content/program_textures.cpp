#include "program_textures.h"

#include <algorithm>
#include <cmath>

namespace {

using sdf::Canvas;
using sdf::Circle;
using sdf::Color;
using sdf::Flat;
using sdf::Mix;
using sdf::RoundBox;
using sdf::Segment;

const Color kRim{0.55f, 0.78f, 0.86f, 0.95f};

// 205 x 50, shown at 820 x 200: the music panel, dark glass with a rim.
Canvas MusicPanel() {
  Canvas c(205, 50);
  c.Fill(RoundBox(102.5f, 25, 102, 24, 8), kRim);
  c.Fill(RoundBox(102.5f, 25, 100, 22, 7), [](float x, float) {
    return Mix(Color{0.04f, 0.08f, 0.14f, 0.90f}, Color{0.02f, 0.04f, 0.08f, 0.55f}, x / 205.0f);
  });
  return c;
}

// 20 x 25: a quaver.
Canvas Note() {
  Canvas c(20, 25);
  const Color ink{0.85f, 0.95f, 1.0f, 1};
  c.Fill(Circle(7, 19, 5), ink);
  c.Fill(Segment(11.5f, 19, 11.5f, 3, 1.3f), ink);
  c.Fill(Segment(11.5f, 3, 17, 9, 1.3f), ink);
  return c;
}

// A bar's look: a rounded column lit at its top.
Canvas Bar(Color low, Color high) {
  Canvas c(10, 64);
  c.Fill(RoundBox(5, 32, 4.5f, 31.5f, 4), [=](float, float y) { return Mix(high, low, y / 64.0f); });
  return c;
}

// 70 x 5: the gauge's track.
Canvas Track() {
  Canvas c(70, 5);
  c.Fill(RoundBox(35, 2.5f, 34.5f, 2, 2), [](float x, float) {
    return Mix(Color{0.20f, 0.60f, 0.70f, 0.9f}, Color{0.55f, 0.95f, 0.85f, 0.9f}, x / 70.0f);
  });
  return c;
}

// 8 x 11: the gauge's marker, a light wedge.
Canvas Marker() {
  Canvas c(8, 11);
  c.Fill(RoundBox(4, 5.5f, 3.5f, 5, 2), Color{1.0f, 0.92f, 0.55f, 1});
  return c;
}

// 480 x 105, shown at 1920 x 420: the gull's cut-in, a dusk sky over the sea
// with the gull and its reflection.
Canvas GullCutIn() {
  Canvas c(480, 105);
  c.Paint([](float, float y) {
    if (y < 70) return Mix(Color{0.95f, 0.62f, 0.36f, 1}, Color{0.40f, 0.22f, 0.38f, 1}, y / 70.0f);
    return Mix(Color{0.18f, 0.20f, 0.36f, 1}, Color{0.06f, 0.08f, 0.16f, 1}, (y - 70) / 35.0f);
  });
  c.Fill(Circle(360, 66, 16), Color{1.0f, 0.85f, 0.55f, 0.9f});
  const Color dark{0.08f, 0.06f, 0.10f, 1};
  c.Fill(Segment(190, 40, 220, 28, 2.5f), dark);
  c.Fill(Segment(220, 28, 240, 46, 2.5f), dark);
  c.Fill(Segment(240, 46, 260, 28, 2.5f), dark);
  c.Fill(Segment(260, 28, 290, 40, 2.5f), dark);
  return c;
}

// 480 x 270, shown at 1920 x 1080: the dormitory's window at night, four
// panes with the harbour's lights beyond.
Canvas DormWindow() {
  Canvas c(480, 270);
  c.Paint([](float x, float y) {
    return Mix(Color{0.22f, 0.16f, 0.12f, 1}, Color{0.12f, 0.08f, 0.06f, 1}, (x + y) / 750.0f);
  });
  c.Fill(RoundBox(240, 125, 150, 100, 6), Color{0.30f, 0.22f, 0.15f, 1});
  for (int pane = 0; pane < 4; ++pane) {
    const float cx = pane % 2 == 0 ? 173 : 307, cy = pane < 2 ? 80 : 170;
    c.Fill(RoundBox(cx, cy, 62, 40, 3), [](float, float yy) {
      return Mix(Color{0.05f, 0.08f, 0.22f, 1}, Color{0.14f, 0.18f, 0.38f, 1}, yy / 270.0f);
    });
  }
  const float lights[][2] = {{120, 190}, {150, 185}, {200, 192}, {260, 186}, {330, 190}, {360, 184}, {150, 100}};
  for (const auto& l : lights) c.Fill(Circle(l[0], l[1], 2.5f), Color{1.0f, 0.85f, 0.45f, 0.95f});
  c.Fill(Circle(320, 60, 10), Color{0.95f, 0.95f, 0.85f, 0.9f});
  return c;
}

// 480 x 270, shown at 1920 x 1080: the date's pier in the afternoon, a warm
// sky over the sea, the boards running out to a low sun, the rail's posts.
Canvas DatePier() {
  Canvas c(480, 270);
  c.Paint([](float, float y) {
    return y < 150 ? Mix(Color{0.98f, 0.78f, 0.55f, 1}, Color{0.99f, 0.90f, 0.74f, 1}, y / 150.0f)
                   : Mix(Color{0.30f, 0.50f, 0.66f, 1}, Color{0.16f, 0.30f, 0.46f, 1}, (y - 150) / 120.0f);
  });
  c.Fill(Circle(360, 118, 26), Color{1.0f, 0.93f, 0.70f, 0.95f});
  for (int i = 0; i < 6; ++i) {
    c.Fill(RoundBox(360, 156.0f + 7 * i, 30.0f - 4 * i, 1.2f, 1), Color{1.0f, 0.88f, 0.62f, 0.6f});
  }
  // The boards: a band that widens towards the viewer, the rail's posts on it.
  c.Fill([](float x, float y) {
    const float t = std::clamp((y - 170) / 100.0f, 0.0f, 1.0f);
    const float left = 200 - 200 * t, right = 250 + 120 * t;
    return std::max({170 - y, left - x, x - right});
  }, Color{0.45f, 0.30f, 0.22f, 1});
  for (int i = 0; i < 6; ++i) {
    const float t = i / 5.0f, y = 176 + 90 * t, x = 196 - 190 * t;
    c.Fill(RoundBox(x, y - 10 - 14 * t, 1.5f + 3 * t, 10 + 14 * t, 1), Color{0.30f, 0.19f, 0.14f, 1});
  }
  c.Fill(Segment(196, 166, 6, 242, 1.5f), Color{0.30f, 0.19f, 0.14f, 1});
  return c;
}

// 480 x 270, shown at 1920 x 1080: the same pier after dark, a deep blue sky
// with the moon over black water, the boards lit by the lamps along the rail.
Canvas DatePierNight() {
  Canvas c(480, 270);
  c.Paint([](float, float y) {
    return y < 150 ? Mix(Color{0.04f, 0.06f, 0.16f, 1}, Color{0.12f, 0.16f, 0.32f, 1}, y / 150.0f)
                   : Mix(Color{0.05f, 0.09f, 0.18f, 1}, Color{0.02f, 0.04f, 0.09f, 1}, (y - 150) / 120.0f);
  });
  c.Fill(Circle(370, 60, 16), Color{0.92f, 0.93f, 0.85f, 0.95f});
  for (int i = 0; i < 5; ++i) {
    c.Fill(RoundBox(370, 158.0f + 8 * i, 20.0f - 3 * i, 1.0f, 1), Color{0.85f, 0.88f, 0.80f, 0.35f});
  }
  const float stars[][2] = {{40, 30}, {95, 70}, {150, 22}, {210, 55}, {265, 18}, {300, 90}, {430, 35}, {455, 110}};
  for (const auto& s : stars) c.Fill(Circle(s[0], s[1], 1.1f), Color{0.95f, 0.95f, 1.0f, 0.9f});
  c.Fill([](float x, float y) {
    const float t = std::clamp((y - 170) / 100.0f, 0.0f, 1.0f);
    const float left = 200 - 200 * t, right = 250 + 120 * t;
    return std::max({170 - y, left - x, x - right});
  }, Color{0.20f, 0.15f, 0.14f, 1});
  for (int i = 0; i < 6; ++i) {
    const float t = i / 5.0f, y = 176 + 90 * t, x = 196 - 190 * t;
    c.Fill(RoundBox(x, y - 10 - 14 * t, 1.5f + 3 * t, 10 + 14 * t, 1), Color{0.12f, 0.09f, 0.08f, 1});
    // A lamp on every other post, and its pool of light on the boards.
    if (i % 2 == 1) {
      c.Fill(Circle(x, y - 22 - 28 * t, 2.5f + 3 * t), Color{1.0f, 0.82f, 0.50f, 0.95f});
      c.Fill(Circle(x + 30 + 40 * t, y + 4, 14 + 20 * t), Color{1.0f, 0.80f, 0.50f, 0.12f});
    }
  }
  c.Fill(Segment(196, 166, 6, 242, 1.5f), Color{0.12f, 0.09f, 0.08f, 1});
  return c;
}

// 140 x 100, shown at 560 x 400: the broken lantern, the truth bullet of the prologue.
Canvas BrokenLantern() {
  Canvas c(140, 100);
  c.Paint([](float, float y) { return Mix(Color{0.10f, 0.14f, 0.22f, 1}, Color{0.04f, 0.05f, 0.10f, 1}, y / 100.0f); });
  c.Fill(Circle(70, 52, 30), Color{1.0f, 0.75f, 0.35f, 0.25f});
  c.Fill(RoundBox(70, 55, 16, 22, 4), Color{0.95f, 0.75f, 0.40f, 1});
  c.Fill(RoundBox(70, 30, 12, 3, 1), Color{0.35f, 0.30f, 0.28f, 1});
  c.Fill(RoundBox(70, 80, 14, 3, 1), Color{0.35f, 0.30f, 0.28f, 1});
  c.Fill(Segment(60, 42, 78, 66, 1.2f), Color{0.20f, 0.12f, 0.08f, 1});
  c.Fill(Segment(70, 52, 82, 48, 1.0f), Color{0.20f, 0.12f, 0.08f, 1});
  return c;
}

// 200 x 120, shown at 800 x 480: the truth bullet's panel.
Canvas BulletPanel() {
  Canvas c(200, 120);
  c.Fill(RoundBox(100, 60, 99, 59, 10), [](float x, float y) {
    return Mix(Color{0.05f, 0.10f, 0.18f, 0.92f}, Color{0.10f, 0.18f, 0.30f, 0.92f}, (x + y) / 320.0f);
  });
  return c;
}

Canvas BulletRim() {
  Canvas c(206, 126);
  c.Fill(RoundBox(103, 63, 102, 62, 12), Color{1.0f, 0.82f, 0.32f, 1});
  c.Fill(RoundBox(103, 63, 99, 59, 10), Color{0, 0, 0, 0});
  return c;
}

Canvas Shine() {
  Canvas c(35, 120);
  c.Paint([](float x, float) {
    const float edge = 1.0f - std::fabs(x - 17.5f) / 17.5f;
    return Color{1, 1, 1, std::clamp(edge, 0.0f, 1.0f) * 0.35f};
  });
  return c;
}

// 32 x 32: a drop of sweat.
Canvas Sweat() {
  Canvas c(32, 32);
  c.Fill(Circle(16, 20, 8), Color{0.65f, 0.85f, 1.0f, 0.95f});
  c.Fill(Segment(16, 5, 16, 16, 4.5f), Color{0.65f, 0.85f, 1.0f, 0.95f});
  c.Fill(Circle(13, 19, 2.5f), Color{1, 1, 1, 0.9f});
  return c;
}

// 32 x 32: a four-pointed spark.
Canvas Spark() {
  Canvas c(32, 32);
  const Color gold{1.0f, 0.88f, 0.40f, 1};
  c.Fill(Segment(16, 2, 16, 30, 2.2f), gold);
  c.Fill(Segment(2, 16, 30, 16, 2.2f), gold);
  c.Fill(Circle(16, 16, 5), Color{1, 1, 0.9f, 1});
  return c;
}

}  // namespace

std::vector<ProgramContainer> ProgramContainers() {
  const Color placeholder{0.1f, 0.1f, 0.12f, 1};
  std::vector<ProgramContainer> out;
  out.push_back({"adv_cutin.srd", {{"picture", Flat(placeholder)}, {"rim", Flat(Color{0.85f, 0.95f, 1.0f, 0.9f})}}});
  out.push_back({"adv_kotodama.srd",
                 {{"panel", BulletPanel()}, {"rim", BulletRim()}, {"shine", Shine()}, {"picture", Flat(placeholder)}}});
  out.push_back({"adv_bgm_base.srd", {{"panel", MusicPanel()}}});
  out.push_back({"adv_bgm.srd", {{"note", Note()}}});
  out.push_back({"adv_chapter_level.srd", {{"track", Track()}, {"marker", Marker()}}});
  out.push_back({"adv_visualiser.srd",
                 {{"look_observe", Bar(Color{0.6f, 0.6f, 0.6f, 0.9f}, Color{0.9f, 0.9f, 0.9f, 1})},
                  {"look_close", Bar(Color{0.9f, 0.45f, 0.2f, 0.9f}, Color{1.0f, 0.8f, 0.4f, 1})},
                  {"look_day", Bar(Color{0.15f, 0.55f, 0.75f, 0.9f}, Color{0.6f, 1.0f, 0.9f, 1})},
                  {"look_night", Bar(Color{0.3f, 0.3f, 0.8f, 0.9f}, Color{0.7f, 0.7f, 1.0f, 1})}}});
  out.push_back({"chara_ef_sweat.srd", {{"mark", Sweat()}}});
  out.push_back({"chara_ef_spark.srd", {{"mark", Spark()}}});
  out.push_back({"program_cutin_cutGull.srd", {{"cutGull", GullCutIn()}}});
  out.push_back({"program_bg_data_bgDormWindow.srd", {{"bgDormWindow", DormWindow()}}});
  out.push_back({"program_bg_data_bgDatePier.srd", {{"bgDatePier", DatePier()}}});
  out.push_back({"program_bg_data_bgDatePierNight.srd", {{"bgDatePierNight", DatePierNight()}}});
  out.push_back({"program_kotodama_BROKEN_LANTERN.srd", {{"BROKEN_LANTERN", BrokenLantern()}}});
  return out;
}

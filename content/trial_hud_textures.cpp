#include "trial_hud_textures.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "result_screen_textures.h"

namespace {

using sdf::Canvas;
using sdf::Color;

const Color kRim{0.55f, 0.78f, 0.86f, 0.9f};
const Color kInk{0.96f, 0.97f, 1.0f, 1};
const Color kHeart{0.92f, 0.18f, 0.32f, 1};
const Color kStar{0.98f, 0.80f, 0.30f, 1};

Canvas Panel(int w, int h, Color top, Color bottom) {
  Canvas c(w, h);
  c.Fill(sdf::RoundBox(w / 2.0f, h / 2.0f, w / 2.0f - 1, h / 2.0f - 1, 8), kRim);
  c.Fill(sdf::RoundBox(w / 2.0f, h / 2.0f, w / 2.0f - 3, h / 2.0f - 3, 7),
         [=](float, float y) { return sdf::Mix(top, bottom, y / float(h)); });
  return c;
}

Canvas Track(int w, int h) {
  Canvas c(w, h);
  c.Fill(sdf::RoundBox(w / 2.0f, h / 2.0f, w / 2.0f - 2, h / 2.0f - 2, h / 2.0f - 2), Color{0, 0, 0, 0.45f});
  return c;
}

// 64 x 64: two lobes and a point.
Canvas Heart(Color fill) {
  Canvas c(64, 64);
  const auto shape = [](float x, float y) {
    const float lobes = std::min(sdf::Circle(21, 24, 14)(x, y), sdf::Circle(43, 24, 14)(x, y));
    const float point = std::max(std::fabs(x - 32) * 1.05f + (y - 56) * 0.95f, 20 - y);
    return std::min(lobes, point);
  };
  c.Fill([&](float x, float y) { return shape(x, y) - 2; }, Color{0.35f, 0.02f, 0.08f, 1});
  c.Fill(shape, fill);
  c.Fill(sdf::Circle(22, 20, 5), Color{1, 1, 1, 0.35f});
  return c;
}

// 64 x 64: five points around a centre.
Canvas Star(Color fill) {
  Canvas c(64, 64);
  const auto shape = [](float x, float y) {
    const float a = std::atan2(y - 33, x - 32), r = std::hypot(x - 32, y - 33);
    const float spike = std::cos(std::fmod(a + 3.14159265f / 2 + 6.2831853f, 6.2831853f / 5) - 3.14159265f / 5);
    return r - (12 + 16 * std::pow(std::fabs(spike), 6.0f));
  };
  c.Fill([&](float x, float y) { return shape(x, y) - 2; }, Color{0.40f, 0.26f, 0.02f, 1});
  c.Fill(shape, fill);
  return c;
}

Canvas Glow(Color inner) {
  Canvas c(64, 64);
  c.Paint([=](float x, float y) {
    const float d = std::hypot(x - 32, y - 32) / 32;
    return Color{inner.r, inner.g, inner.b, std::max(0.0f, 1 - d) * inner.a};
  });
  return c;
}

// The speed icons: play, slow (a bar and a triangle), fast (two triangles).
Canvas SpeedIcon(int kind) {
  Canvas c(36, 42);
  const auto triangle = [&](float x0) {
    c.Fill(sdf::Segment(x0, 10, x0, 32, 2.5f), kInk);
    c.Fill(sdf::Segment(x0, 10, x0 + 14, 21, 2.5f), kInk);
    c.Fill(sdf::Segment(x0, 32, x0 + 14, 21, 2.5f), kInk);
  };
  if (kind == 0) triangle(11);
  if (kind == 1) {
    c.Fill(sdf::Segment(8, 10, 8, 32, 2.5f), kInk);
    triangle(15);
  }
  if (kind == 2) {
    triangle(4);
    triangle(18);
  }
  return c;
}

Canvas Colon() {
  Canvas c(20, 56);
  c.Fill(sdf::Circle(10, 20, 3.5f), kInk);
  c.Fill(sdf::Circle(10, 40, 3.5f), kInk);
  return c;
}

Canvas Plus() {
  Canvas c(40, 40);
  c.Fill(sdf::Segment(20, 8, 20, 32, 3.5f), kStar);
  c.Fill(sdf::Segment(8, 20, 32, 20, 3.5f), kStar);
  return c;
}

// A picture copied into a larger one at (x, y).
void Stamp(Canvas& into, const Canvas& picture, int x, int y) {
  const std::vector<uint8_t> rgba = picture.Rgba8();
  for (int py = 0; py < picture.height(); ++py)
    for (int px = 0; px < picture.width(); ++px) {
      const uint8_t* p = &rgba[(size_t(py) * picture.width() + px) * 4];
      into.Blend(x + px, y + py, Color{p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1}, p[3] / 255.0f);
    }
}

// A speaker's name plate: the speaker's number in three digits.
Canvas SpeakerName(int speaker) {
  Canvas c(160, 56);
  c.Fill(sdf::RoundBox(80, 28, 78, 26, 6), Color{0.10f, 0.18f, 0.26f, 0.9f});
  Stamp(c, SevenSegmentDigit(speaker / 100 % 10, kInk), 18, 0);
  Stamp(c, SevenSegmentDigit(speaker / 10 % 10, kInk), 60, 0);
  Stamp(c, SevenSegmentDigit(speaker % 10, kInk), 102, 0);
  return c;
}

Canvas Caption() {
  Canvas c(120, 28);
  c.Fill(sdf::RoundBox(60, 14, 58, 12, 6), Color{0.85f, 0.22f, 0.35f, 0.95f});
  c.Fill(sdf::Segment(16, 14, 104, 14, 2.0f), Color{1, 1, 1, 0.85f});
  return c;
}

Canvas Mark(Color c0) {
  Canvas c(16, 20);
  c.Fill(sdf::RoundBox(8, 10, 6, 8, 3), c0);
  return c;
}

}  // namespace

std::vector<TrialHudContainer> TrialHudContainers() {
  std::vector<TrialHudContainer> out;
  const Color deep{0.05f, 0.10f, 0.16f, 0.85f}, deeper{0.02f, 0.04f, 0.08f, 0.9f};
  out.push_back({"t_status_base.srd",
                 {{"t_status_base_both.png", Panel(220, 100, deep, deeper)},
                  {"t_status_base_one.png", Panel(220, 60, deep, deeper)},
                  {"t_status_base_heart5.png", Track(200, 36)},
                  {"t_status_base_star5.png", Track(200, 28)},
                  {"t_status_tx_US.png", Caption()},
                  {"t_status_base_heart7.png", Track(200, 36)},
                  {"t_status_base_star7.png", Track(200, 28)},
                  {"t_status_base_heart10.png", Track(200, 36)},
                  {"t_status_base_star10.png", Track(200, 28)}}});
  // The rows of 7 and 10 share the one heart and star.
  for (const char* count : {"5", "7", "10"}) {
    out.push_back({std::string("t_status_heart") + count + ".srd", {{"heart", Heart(kHeart)}}});
    out.push_back({std::string("t_status_star") + count + ".srd", {{"star", Star(kStar)}}});
  }
  out.push_back({"t_status_damage.srd",
                 {{"t_status_damage_org.png", Glow(Color{1, 0.9f, 0.9f, 0.9f})},
                  {"t_status_damage_uso.png", Glow(Color{0.8f, 0.3f, 1, 0.9f})}}});
  TrialHudContainer timer{"t_time.srd", {}};
  timer.pictures.emplace_back("digit", SevenSegmentDigit(0, kInk));
  timer.pictures.emplace_back("t_time_ico_play.png", SpeedIcon(0));
  timer.pictures.emplace_back("t_time_base_s_000.png", Panel(60, 70, deep, deeper));
  timer.pictures.emplace_back("t_time_base_l_000.png", Panel(170, 41, deep, deeper));
  timer.pictures.emplace_back("colon", Colon());
  for (int d = 0; d <= 9; ++d) {
    char name[32];
    std::snprintf(name, sizeof(name), "t_time_num_%03d.png", d);
    timer.pictures.emplace_back(name, SevenSegmentDigit(d, kInk));
  }
  timer.pictures.emplace_back("t_time_ico_slow.png", SpeedIcon(1));
  timer.pictures.emplace_back("t_time_ico_ff.png", SpeedIcon(2));
  out.push_back(std::move(timer));
  out.push_back({"t_time_plus.srd", {{"plus", Plus()}}});
  TrialHudContainer speaker{"t_speaker.srd", {}};
  speaker.pictures.emplace_back("t_speaker_base_000.png", Panel(240, 60, deep, deeper));
  speaker.pictures.emplace_back("name", SpeakerName(0));
  speaker.pictures.emplace_back("mark", Mark(Color{0.45f, 0.55f, 0.62f, 0.9f}));
  speaker.pictures.emplace_back("now", Mark(kStar));
  for (const int id : {1, 2, 3, 4, 5, 12, 26, 100, 115, 120}) {
    char name[40];
    std::snprintf(name, sizeof(name), "t_speaker_tx_%03d_US.png", id);
    speaker.pictures.emplace_back(name, SpeakerName(id));
  }
  out.push_back(std::move(speaker));
  return out;
}

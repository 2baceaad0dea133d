#include "trial_hud_textures.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "result_screen_textures.h"
#include "student_roster.h"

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

// The speaker's name on the plate: the student's name in light letters on
// a dark strip (the plate's own picture 0 is the strip alone).
Canvas SpeakerName(int speaker) {
  Canvas c(320, 56);
  c.Fill(sdf::RoundBox(160, 28, 158, 26, 8), Color{0.10f, 0.18f, 0.26f, 0.9f});
  DrawNameText(&c, SpeakerPictureName(speaker), 160, 28, 30, kInk);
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

// The cylinder's disc: dark metal with a rim and a hub.
Canvas Disc() {
  Canvas c(128, 128);
  c.Fill(sdf::Circle(64, 64, 62), kRim);
  c.Fill(sdf::Circle(64, 64, 58), [](float x, float y) {
    return sdf::Mix(Color{0.30f, 0.33f, 0.38f, 1}, Color{0.10f, 0.11f, 0.14f, 1}, (x + y) / 256.0f);
  });
  c.Fill(sdf::Circle(64, 64, 10), Color{0.55f, 0.58f, 0.62f, 1});
  return c;
}

// A chamber: a white ring the screen colours.
Canvas Chamber() {
  Canvas c(64, 64);
  c.Fill([](float x, float y) { return std::fabs(std::hypot(x - 32, y - 32) - 24) - 5; }, Color{1, 1, 1, 1});
  c.Fill(sdf::Circle(32, 32, 16), Color{0.05f, 0.05f, 0.07f, 0.9f});
  return c;
}

// A stock icon: a bullet standing up, brass or (chambered) lit.
Canvas StockBullet(bool chambered) {
  Canvas c(24, 40);
  const Color brass = chambered ? Color{1.0f, 0.92f, 0.55f, 1} : Color{0.62f, 0.50f, 0.22f, 1};
  c.Fill(sdf::RoundBox(12, 26, 8, 12, 2), brass);
  c.Fill(sdf::RoundBox(12, 11, 6, 8, 6), chambered ? Color{1, 1, 1, 1} : Color{0.75f, 0.72f, 0.68f, 1});
  return c;
}

Canvas Arrow(bool up) {
  Canvas c(16, 10);
  const float tip = up ? 1.0f : 9.0f, base = up ? 9.0f : 1.0f;
  c.Fill(sdf::Segment(2, base, 8, tip, 1.5f), kInk);
  c.Fill(sdf::Segment(14, base, 8, tip, 1.5f), kInk);
  return c;
}

Canvas Stripe(Color colour) {
  Canvas c(128, 16);
  c.Fill(sdf::RoundBox(64, 8, 62, 6, 3), [=](float x, float) { return sdf::Mix(colour, kInk, x / 256.0f); });
  return c;
}

// The cylinder screen's players: the disc, the gun with its stock icons at
// entries 18 and 19 and its stripes by name, and a panel for each other.
void AddCylinderContainers(std::vector<TrialHudContainer>& out) {
  const Color deep{0.05f, 0.10f, 0.16f, 0.85f}, deeper{0.02f, 0.04f, 0.08f, 0.9f};
  out.push_back({"t_gun_cylinder.srd", {{"disc", Disc()}, {"chamber", Chamber()}}});
  TrialHudContainer gun{"t_gun.srd", {}};
  gun.pictures.emplace_back("body", Panel(150, 120, Color{0.22f, 0.24f, 0.28f, 0.95f}, deeper));
  gun.pictures.emplace_back("icon", StockBullet(false));
  gun.pictures.emplace_back("arrow", Arrow(true));
  gun.pictures.emplace_back("stripe", Stripe(Color{0.2f, 0.6f, 0.9f, 1}));
  gun.pictures.emplace_back("particle", Glow(Color{1, 1, 1, 0.9f}));
  gun.pictures.emplace_back("button", Glow(Color{1, 1, 1, 1}));
  gun.pictures.emplace_back("arrow_down", Arrow(false));
  for (int i = 7; i < 18; ++i) gun.pictures.emplace_back("spare_" + std::to_string(i), Arrow(false));
  gun.pictures.emplace_back("chambered", StockBullet(true));
  gun.pictures.emplace_back("loaded", StockBullet(false));
  gun.pictures.emplace_back("t_gun_stripe_nonstop.png", Stripe(Color{0.2f, 0.6f, 0.9f, 1}));
  gun.pictures.emplace_back("t_gun_stripe_uso.png", Stripe(Color{0.7f, 0.1f, 1, 1}));
  gun.pictures.emplace_back("t_gun_stripe_panic.png", Stripe(Color{1, 0.1f, 0.1f, 1}));
  gun.pictures.emplace_back("t_gun_stripe_scram.png", Stripe(Color{0.1f, 0.3f, 1, 1}));
  out.push_back(std::move(gun));
  // The explanation window: its panel, and a clear picture for the body the
  // explanation's text is laid into.
  out.push_back({"t_ktdm_detail.srd", {{"panel", Panel(64, 64, deep, deeper)}, {"empty", Canvas(8, 8)}}});
  for (const char* name : {"t_ktdm_detail_img", "t_kettei", "t_ktdm_time", "t_ktdm_detail_g",
                           "t_ktdm_sele", "t_bullet_in_ef", "t_bullet_in_zanzou", "t_mondai", "t_ktdm_scroll",
                           "t_ktdm_img_send", "t_ktdm_sele_scr", "t_ktdm_detail_scroll"})
    out.push_back({std::string(name) + ".srd", {{"panel", Panel(64, 64, deep, deeper)}}});
  // The truth-bullet plates' nine pieces (trial_bullet/, packed as
  // flash/trial/ktcpack/trial_bullet.ktc): base, bullet and glow, each a left
  // end, a middle that stretches and a right end.
  const Color layers[3][2] = {{deep, deeper},
                              {Color{0.20f, 0.36f, 0.50f, 0.95f}, Color{0.08f, 0.16f, 0.26f, 0.95f}},
                              {Color{0.70f, 0.90f, 1.0f, 0.5f}, Color{0.40f, 0.70f, 0.95f, 0.3f}}};
  const char* kinds[3] = {"t_bullet_base_", "t_bullet_", "t_bullet_glow_"};
  for (int layer = 0; layer < 3; ++layer) {
    for (int part = 0; part < 3; ++part) {
      // A third of a 48 x 48 panel: the panel drawn shifted by the part.
      Canvas piece(16, 48);
      const float cx = 24.0f - part * 16.0f;
      const Color top = layers[layer][0], bottom = layers[layer][1];
      piece.Fill(sdf::RoundBox(cx, 24, 23, 23, 8), kRim);
      piece.Fill(sdf::RoundBox(cx, 24, 21, 21, 7), [=](float, float y) { return sdf::Mix(top, bottom, y / 48.0f); });
      char file[64];
      std::snprintf(file, sizeof(file), "trial_bullet/%s%03d.srd", kinds[layer], part);
      out.push_back({file, {{"piece", piece}}});
    }
  }
}

// The conversation window's players: the frame under the lines, the three
// speech plates (plain, shouted, quiet), the next mark and the character panel.
void AddConversationContainers(std::vector<TrialHudContainer>& out) {
  const Color deep{0.05f, 0.10f, 0.16f, 0.85f}, deeper{0.02f, 0.04f, 0.08f, 0.9f};
  // The frame's panel and a clear picture for the children the window has
  // not filled yet (the name plates are the speakers' name pictures); the
  // plates lie over the panel, light enough that the frame shows through.
  out.push_back({"t_kaiwa_fl.srd", {{"frame", Panel(800, 120, deep, deeper)}, {"empty", Canvas(8, 8)}}});
  out.push_back({"t_kaiwa_pl.srd", {{"plate", Panel(600, 85, Color{0.10f, 0.20f, 0.30f, 0.55f}, Color{0.02f, 0.04f, 0.08f, 0.55f})}}});
  out.push_back({"t_kaiwa_pl_cry.srd", {{"plate", Panel(600, 85, Color{0.45f, 0.10f, 0.14f, 0.6f}, Color{0.10f, 0.02f, 0.04f, 0.6f})}}});
  out.push_back({"t_kaiwa_pl_low.srd", {{"plate", Panel(600, 85, Color{0.12f, 0.14f, 0.20f, 0.45f}, Color{0.02f, 0.03f, 0.06f, 0.45f})}}});
  out.push_back({"t_next.srd", {{"next", Arrow(false)}}});
  // The character display: its two name places take the speakers'
  // name-plate pictures (clear until then); "chara" is kept for the screen's
  // texture list and not drawn.
  out.push_back({"t_kaiwa_chara.srd", {{"chara", Canvas(8, 8)}, {"blank", Canvas(8, 8)}}});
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
  speaker.pictures.emplace_back("name", SpeakerName(-1));
  speaker.pictures.emplace_back("mark", Mark(Color{0.45f, 0.55f, 0.62f, 0.9f}));
  speaker.pictures.emplace_back("now", Mark(kStar));
  // Every student, the special speaker 26 and the variants the plate shows for character 12.
  for (const int id : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 26, 100, 103, 104, 113, 115, 120, 123, 125, 135}) {
    char name[40];
    std::snprintf(name, sizeof(name), "t_speaker_tx_%03d_US.png", id);
    speaker.pictures.emplace_back(name, SpeakerName(id));
  }
  out.push_back(std::move(speaker));
  AddCylinderContainers(out);
  AddConversationContainers(out);
  return out;
}

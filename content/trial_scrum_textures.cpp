#include "trial_scrum_textures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include "student_roster.h"

using sdf::Canvas;
using sdf::Color;

namespace {

const Color kLeft{0.95f, 0.45f, 0.25f, 1};   // the left side's orange
const Color kRight{0.25f, 0.60f, 0.95f, 1};  // the right side's blue
const Color kInk{0.08f, 0.09f, 0.13f, 0.92f};
const Color kWhite{1, 1, 1, 1};
const Color kGreen{0.40f, 0.95f, 0.50f, 1};
const Color kRed{1.0f, 0.30f, 0.25f, 1};

Color Alpha(Color c, float a) { return Color{c.r, c.g, c.b, a}; }

// 256 x 64: a dark plate with a rim of the side's colour and a bright edge on the speaker's side.
Canvas Plate(Color side, bool edge_left) {
  Canvas c(256, 64);
  c.Fill(sdf::RoundBox(128, 32, 126, 30, 10), kInk);
  c.Fill(sdf::Segment(edge_left ? 8 : 248, 8, edge_left ? 8 : 248, 56, 3), side);
  c.Fill(sdf::Segment(20, 60, 236, 60, 1.5f), Alpha(side, 0.9f));
  return c;
}

// 64 x 64: a soft glow of white (the shapes' colours tint it).
Canvas Glow() {
  Canvas c(64, 64);
  c.Paint([](float x, float y) {
    const float d = std::min(1.0f, std::max(std::fabs(x - 32), std::fabs(y - 32)) / 32);
    return Color{1, 1, 1, 0.9f * (1 - d * d)};
  });
  return c;
}

// 128 x 128: a character's portrait: a disc of the character's own hue with
// a head and shoulders, facing the other side.
Canvas Portrait(int character, bool facing_right) {
  const float hue = std::fmod(character * 0.173f, 1.0f) * 6.0f;
  const float r = std::clamp(std::fabs(hue - 3.0f) - 1.0f, 0.0f, 1.0f);
  const float g = std::clamp(2.0f - std::fabs(hue - 2.0f), 0.0f, 1.0f);
  const float b = std::clamp(2.0f - std::fabs(hue - 4.0f), 0.0f, 1.0f);
  const Color skin{0.95f, 0.82f, 0.68f, 1};
  const Color cloth{0.3f + 0.6f * r, 0.3f + 0.6f * g, 0.3f + 0.6f * b, 1};
  Canvas c(128, 128);
  c.Fill(sdf::RoundBox(64, 64, 62, 62, 12), Color{0.15f + 0.2f * r, 0.15f + 0.2f * g, 0.15f + 0.2f * b, 1});
  c.Fill(sdf::Circle(64, 150, 56), cloth);
  const float face_x = facing_right ? 70.0f : 58.0f;
  c.Fill(sdf::Circle(face_x, 56, 26), skin);
  c.Fill(sdf::Circle(face_x + (facing_right ? 10.0f : -10.0f), 52, 3.5f), kInk);
  c.Fill(sdf::Segment(face_x - 24, 36, face_x + 24, 36, 8), cloth);
  return c;
}

// W x H: TEXT in the ink, filling the picture's height (its glow twin, at
// half its alpha, over a wider soft edge).
Canvas Lettering(const char* text, int width, int height, Color ink, float alpha) {
  Canvas c(width, height);
  // As tall as the picture lets it, as narrow as its width needs (capitals
  // run about 0.7 of an em wide).
  const float fits = width * 0.9f / (0.7f * float(std::max<size_t>(std::char_traits<char>::length(text), 1)));
  const int size = int(std::min(height * 0.62f, fits));
  if (alpha < 1.0f) {
    for (int d = -4; d <= 4; d += 2) {
      for (int e = -4; e <= 4; e += 2) DrawNameText(&c, text, width / 2.0f + d, height / 2.0f + e, size, Alpha(ink, alpha * 0.25f));
    }
    return c;
  }
  DrawNameText(&c, text, width / 2.0f, height / 2.0f, size, ink);
  return c;
}

// 64 x 64: a ring with a tick (OK), a cross (MISS) or a check.
Canvas Mark(Color ink, int kind) {
  Canvas c(64, 64);
  c.Fill(sdf::Circle(32, 32, 29), Alpha(kInk, 0.85f));
  c.Fill(sdf::Ring(32, 32, 27, 2.5f), ink);
  if (kind == 1) {
    c.Fill(sdf::Segment(20, 20, 44, 44, 4), ink);
    c.Fill(sdf::Segment(44, 20, 20, 44, 4), ink);
  } else {
    c.Fill(sdf::Segment(18, 33, 28, 43, 4), ink);
    c.Fill(sdf::Segment(28, 43, 46, 21, 4), ink);
  }
  return c;
}

// 64 x 64: a speaker's arrow pointing at the plate.
Canvas Arrow(Color ink, bool right) {
  Canvas c(64, 64);
  c.Fill([right](float x, float y) {
    const float px = right ? 64 - x : x;  // the tip at the plate's side
    return std::max({std::fabs(y - 32) - (px - 8) * 0.6f, 8 - px, px - 56});
  }, ink);
  return c;
}

// 128 x 32: the cursor's outline (stretched round a plate).
Canvas Outline(Color ink) {
  Canvas c(128, 32);
  c.Fill([](float x, float y) {
    const float outer = sdf::RoundBox(64, 16, 63, 15, 6)(x, y);
    return std::max(outer, -(outer + 3.0f));
  }, ink);
  return c;
}

// 64 x 256: the side's glow rising from the bottom of the screen's edge.
Canvas Jet(Color ink, bool left) {
  Canvas c(64, 256);
  c.Paint([=](float x, float y) {
    const float across = left ? 1 - x / 64 : x / 64;
    return Alpha(ink, 0.55f * across * across * (y / 256));
  });
  return c;
}

// 48 x 48: a light's dark base, and the light.
Canvas LightBase() {
  Canvas c(48, 48);
  c.Fill(sdf::Circle(24, 24, 20), kInk);
  c.Fill(sdf::Ring(24, 24, 19, 1.5f), Alpha(kWhite, 0.6f));
  return c;
}
Canvas Light() {
  Canvas c(48, 48);
  c.Fill(sdf::Circle(24, 24, 16), Color{1.0f, 0.85f, 0.3f, 1});
  return c;
}

// 128 x 128: a pad button: a disc in one of four colours with a bar of the
// pad set's look; a miss is greyed and crossed.
Canvas Button(int set, int button, bool miss) {
  static const Color kButtons[4] = {{0.35f, 0.85f, 0.35f, 1}, {0.95f, 0.35f, 0.30f, 1}, {0.30f, 0.55f, 0.95f, 1},
                                    {0.95f, 0.80f, 0.25f, 1}};
  const Color ink = miss ? Color{0.45f, 0.45f, 0.45f, 1} : kButtons[button];
  Canvas c(128, 128);
  c.Fill(sdf::Circle(64, 64, 56), ink);
  c.Fill(sdf::Ring(64, 64, 56, 3), kWhite);
  c.Fill(sdf::RoundBox(64, 64, 10.0f + 8.0f * set, 8, 4), Alpha(kWhite, 0.9f));
  if (miss) c.Fill(sdf::Segment(28, 28, 100, 100, 6), kRed);
  return c;
}

// 256 x 256: the push ring.
Canvas PushRing() {
  Canvas c(256, 256);
  c.Fill(sdf::Circle(128, 128, 120), Alpha(kInk, 0.7f));
  c.Fill(sdf::Ring(128, 128, 118, 5), kWhite);
  return c;
}

// The push table's buttons: image i of the package is set s, button b, normal or miss.
void PushPictures(TrialHudContainer* push) {
  static const int kTable[4][8] = {{1, 9, 19, 27, 2, 10, 20, 28},
                                   {6, 14, 24, 32, 3, 11, 21, 29},
                                   {8, 16, 26, 34, 5, 13, 23, 31},
                                   {7, 15, 25, 33, 4, 12, 22, 30}};
  push->pictures.emplace_back("push_ring", PushRing());
  for (int image = 1; image <= 34; ++image) {
    int set = 0, button = 0;
    bool miss = false;
    for (int s = 0; s < 4; ++s)
      for (int k = 0; k < 8; ++k)
        if (kTable[s][k] == image) {
          set = s;
          button = k % 4;
          miss = k >= 4;
        }
    push->pictures.emplace_back("push_button_" + std::to_string(image), Button(set, button, miss));
  }
}

}  // namespace

// Chapter 1's scrum topic, the question the two sides argue.
constexpr const char* kTopic = "A STRANGER ON THE QUAY?";

std::vector<TrialHudContainer> TrialScrumContainers() {
  std::vector<TrialHudContainer> out;
  out.push_back({"t_scm_chara_pl_l.srd", {{"panel", Plate(kLeft, true)}, {"portrait", Portrait(0, true)},
                                           {"glow", Glow()}}});
  out.push_back({"t_scm_chara_pl_r.srd", {{"panel", Plate(kRight, false)}, {"portrait", Portrait(0, false)},
                                           {"glow", Glow()}}});
  out.push_back({"t_scm_topic.srd", {{"panel", Plate(kWhite, true)}, {"words", Lettering(kTopic, 512, 96, kWhite, 1.0f)},
                                      {"glow", Glow()}}});
  out.push_back({"t_scm_topic_fl.srd", {{"band", Plate(Color{0.85f, 0.75f, 0.35f, 1}, true)},
                                         {"loop", Lettering(kTopic, 512, 64, kWhite, 1.0f)}, {"glow", Glow()}}});
  out.push_back({"t_scm_team_pl_l.srd", {{"panel", Plate(kLeft, true)}}});
  out.push_back({"t_scm_team_pl_r.srd", {{"panel", Plate(kRight, false)}}});
  out.push_back({"t_scm_jet_ef_l.srd", {{"glow", Jet(kLeft, true)}}});
  out.push_back({"t_scm_jet_ef_r.srd", {{"glow", Jet(kRight, false)}}});
  out.push_back({"t_scm_chara_cursor_r.srd", {{"frame", Outline(Color{1.0f, 0.9f, 0.35f, 1})}}});
  out.push_back({"t_scm_chara_speak_l.srd", {{"mark", Arrow(kLeft, false)}}});
  out.push_back({"t_scm_chara_speak_r.srd", {{"mark", Arrow(kRight, true)}}});
  out.push_back({"t_scm_voice_num.srd", {{"base", LightBase()}, {"light", Light()}}});
  out.push_back({"t_scrum_start.srd", {{"band", Plate(kLeft, true)}, {"words", Lettering("SCRUM DEBATE", 512, 96, kWhite, 1.0f)}}});
  out.push_back({"t_scrum_push_cutin.srd", {{"band", Plate(kRight, false)}, {"words", Lettering("PUSH BACK!", 512, 96, kWhite, 1.0f)}}});
  out.push_back({"t_scrum_push_ok.srd", {{"mark", Mark(kGreen, 0)}}});
  out.push_back({"t_scrum_push_miss.srd", {{"mark", Mark(kRed, 1)}}});
  out.push_back({"t_scrum_check.srd", {{"mark", Mark(kWhite, 0)}}});
  TrialHudContainer push{"t_scrum_push.srd", {}};
  PushPictures(&push);
  out.push_back(std::move(push));
  // The picture packages.
  out.push_back({"scm_program/t_scm_topic/t_scm_topic_tx_000_US/texture.srd", {{"topic", Lettering(kTopic, 1024, 192, kWhite, 1.0f)}}});
  out.push_back({"scm_program/t_scm_topic_a/t_scm_topic_tx_grw_000_US_DXT1/texture.srd",
                 {{"topic_glow", Lettering(kTopic, 1024, 192, Color{1.0f, 0.85f, 0.4f, 1}, 0.5f)}}});
  out.push_back({"scm_program/t_scm_topic_a/t_scm_topic_loop_tx_000_US_DXT1/texture.srd",
                 {{"topic_loop", Lettering(kTopic, 1024, 96, kWhite, 1.0f)}}});
  out.push_back({"scm_program/t_scm_topic_a/t_scm_topic_loop_tx_grw_000_US_DXT1/texture.srd",
                 {{"topic_loop_glow", Lettering(kTopic, 1024, 96, Color{1.0f, 0.85f, 0.4f, 1}, 0.5f)}}});
  for (int character = 0; character <= 16; ++character) {
    char left[96], right[96];
    std::snprintf(left, sizeof left, "scm_program/t_scm_chara_pl_l/t_scm_chara_pl_l_%03d/texture.srd", character);
    std::snprintf(right, sizeof right, "scm_program/t_scm_chara_pl_r/t_scm_chara_pl_r_%03d/texture.srd", character);
    out.push_back({left, {{"portrait", Portrait(character, true)}}});
    out.push_back({right, {{"portrait", Portrait(character, false)}}});
  }
  return out;
}

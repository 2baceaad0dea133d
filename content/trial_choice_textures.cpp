#include "trial_choice_textures.h"

#include <algorithm>
#include <cstdio>

#include "result_screen_textures.h"

namespace {

using sdf::Canvas;
using sdf::Color;

const Color kRim{0.55f, 0.78f, 0.86f, 0.9f};
const Color kDeep{0.05f, 0.10f, 0.16f, 0.85f}, kDeeper{0.02f, 0.04f, 0.08f, 0.9f};
const Color kHot{0.95f, 0.80f, 0.40f, 0.95f}, kHotter{0.70f, 0.45f, 0.10f, 0.95f};

Canvas Panel(int w, int h, Color rim, Color top, Color bottom) {
  Canvas c(w, h);
  c.Fill(sdf::RoundBox(w / 2.0f, h / 2.0f, w / 2.0f - 1, h / 2.0f - 1, 8), rim);
  c.Fill(sdf::RoundBox(w / 2.0f, h / 2.0f, w / 2.0f - 3, h / 2.0f - 3, 7),
         [=](float, float y) { return sdf::Mix(top, bottom, y / float(h)); });
  return c;
}

// 48 x 48: a tick in a ring.
Canvas Check() {
  Canvas c(48, 48);
  c.Fill(sdf::Circle(24, 24, 21), Color{0.20f, 0.55f, 0.30f, 1});
  c.Fill([](float x, float y) {
    return std::min(sdf::Segment(12, 25, 20, 33, 3)(x, y), sdf::Segment(20, 33, 36, 15, 3)(x, y));
  }, Color{1, 1, 1, 1});
  return c;
}

// 48 x 96: an exclamation mark.
Canvas Bang() {
  Canvas c(48, 96);
  c.Fill(sdf::RoundBox(24, 36, 8, 30, 6), kHot);
  c.Fill(sdf::Circle(24, 82, 8), kHot);
  return c;
}

}  // namespace

std::vector<TrialHudContainer> TrialChoiceContainers() {
  std::vector<TrialHudContainer> out;
  out.push_back({"t_choice.srd",
                 {{"row", Panel(256, 40, kRim, kDeep, kDeeper)},
                  {"row_hot", Panel(256, 40, kRim, kHot, kHotter)},
                  {"check", Check()}}});
  TrialHudContainer frame{"t_choice_frame.srd", {{"frame", Panel(128, 128, kRim, kDeep, kDeeper)}}};
  for (int d = 0; d < 10; ++d) {
    char name[40];
    std::snprintf(name, sizeof(name), "t_choice_time_num_%03d.png", d);
    frame.pictures.emplace_back(name, SevenSegmentDigit(d, Color{0.96f, 0.97f, 1.0f, 1}));
  }
  out.push_back(std::move(frame));
  out.push_back({"t_choice_time.srd",
                 {{"track", Panel(128, 24, kRim, Color{0, 0, 0, 0.5f}, Color{0, 0, 0, 0.5f})},
                  {"bar", Panel(128, 24, kRim, kHot, kHotter)}}});
  out.push_back({"retry_window.srd",
                 {{"window", Panel(256, 160, kRim, kDeep, kDeeper)},
                  {"row", Panel(256, 40, kRim, kDeep, kDeeper)},
                  {"row_hot", Panel(256, 40, kRim, kHot, kHotter)}}});
  out.push_back({"retry_window_bikkuri.srd", {{"bang", Bang()}}});
  return out;
}

#include "briefing_textures.h"

#include <algorithm>
#include <cmath>

namespace {

using sdf::Canvas;
using sdf::Color;

const Color kRim{0.86f, 0.72f, 0.40f, 0.95f};
const Color kDeep{0.08f, 0.06f, 0.12f, 0.88f}, kDeeper{0.03f, 0.02f, 0.06f, 0.92f};
const Color kHot{0.95f, 0.62f, 0.22f, 0.95f}, kHotter{0.65f, 0.30f, 0.08f, 0.95f};

Canvas Panel(int w, int h, Color rim, Color top, Color bottom) {
  Canvas c(w, h);
  c.Fill(sdf::RoundBox(w / 2.0f, h / 2.0f, w / 2.0f - 1, h / 2.0f - 1, 6), rim);
  c.Fill(sdf::RoundBox(w / 2.0f, h / 2.0f, w / 2.0f - 3, h / 2.0f - 3, 5),
         [=](float, float y) { return sdf::Mix(top, bottom, y / float(h)); });
  return c;
}

// 240 x 135: dusk over the quay, a lighthouse whose lantern is dark.
Canvas ChapterBackground() {
  Canvas c(240, 135);
  c.Paint([](float, float y) {
    return sdf::Mix(Color{0.10f, 0.08f, 0.22f, 1}, Color{0.55f, 0.28f, 0.30f, 1}, std::clamp(y / 95.0f, 0.0f, 1.0f));
  });
  c.Fill([](float, float y) { return 95.0f - y; }, Color{0.05f, 0.09f, 0.16f, 1});
  c.Fill(sdf::RoundBox(180, 70, 9, 30, 2), Color{0.82f, 0.80f, 0.76f, 1});
  c.Fill(sdf::RoundBox(180, 36, 12, 5, 2), Color{0.20f, 0.18f, 0.20f, 1});
  c.Fill(sdf::Circle(180, 27, 6), Color{0.12f, 0.12f, 0.16f, 1});
  for (int i = 0; i < 6; ++i) c.Fill(sdf::Circle(20.0f + 31 * i, 18.0f + (i % 3) * 7, 0.8f), Color{1, 1, 0.9f, 0.8f});
  return c;
}

// 128 x 96: the chapter's picture, the keeper's lantern.
Canvas ChapterImage() {
  Canvas c(128, 96);
  c.Paint([](float, float y) { return sdf::Mix(Color{0.18f, 0.14f, 0.24f, 1}, Color{0.07f, 0.05f, 0.10f, 1}, y / 96); });
  c.Fill(sdf::Circle(64, 50, 30), Color{0.95f, 0.70f, 0.30f, 0.25f});
  c.Fill(sdf::RoundBox(64, 52, 14, 20, 4), Color{0.90f, 0.66f, 0.28f, 1});
  c.Fill(sdf::RoundBox(64, 52, 9, 14, 3), Color{1.0f, 0.92f, 0.60f, 1});
  c.Fill(sdf::RoundBox(64, 28, 10, 4, 2), Color{0.30f, 0.24f, 0.20f, 1});
  c.Fill(sdf::Ring(64, 18, 7, 1.5f), Color{0.30f, 0.24f, 0.20f, 1});
  return c;
}

// A band with a row of bars standing for lettering (the sample has no
// lettering of its own), in `accent`.
Canvas Lettering(int w, int h, Color accent, int marks) {
  Canvas c(w, h);
  c.Fill(sdf::RoundBox(w / 2.0f, h / 2.0f, w / 2.0f - 1, h / 2.0f - 1, 4), Color{0.05f, 0.04f, 0.08f, 0.85f});
  const float step = (w - 16.0f) / marks;
  for (int i = 0; i < marks; ++i)
    c.Fill(sdf::RoundBox(8 + step * (i + 0.5f), h / 2.0f, step * 0.35f, h * 0.28f, 1.5f), accent);
  return c;
}

// 48 x 96: an exclamation mark.
// The surprise mark: a bold "!" on a round badge with a rim, its tail
// pointing down-left at the window's corner, so it reads as a sign of its
// own beside the window and not as a stray stroke on the border.
Canvas Bang() {
  Canvas c(96, 120);
  c.Fill(sdf::Segment(30, 86, 10, 112, 7), kRim);
  c.Fill(sdf::Circle(50, 50, 46), kRim);
  c.Fill(sdf::Circle(50, 50, 41), kHot);
  c.Fill(sdf::Segment(20, 100, 32, 84, 4), kHot);
  c.Fill(sdf::RoundBox(50, 40, 7, 22, 5), kDeeper);
  c.Fill(sdf::Circle(50, 78, 7.5f), kDeeper);
  return c;
}

}  // namespace

std::vector<TrialHudContainer> BriefingContainers() {
  std::vector<TrialHudContainer> out;
  out.push_back({"br_bg.srd", {{"backdrop", sdf::Flat(Color{0.06f, 0.05f, 0.10f, 1}, 16, 16)}}});
  out.push_back({"br_sele.srd",
                 {{"panel", Panel(160, 200, kRim, kDeep, kDeeper)},
                  {"row", Panel(256, 32, Color{0.5f, 0.45f, 0.4f, 0.8f}, kDeep, kDeeper)},
                  {"row_hot", Panel(256, 32, kRim, kHot, kHotter)},
                  {"frame", Panel(136, 104, kRim, kDeeper, kDeeper)},
                  {"image_01.png", ChapterImage()},
                  {"titile_01_US.png", Lettering(256, 32, Color{0.95f, 0.85f, 0.60f, 1}, 9)}}});
  out.push_back({"br_title.srd",
                 {{"band", Panel(256, 24, kRim, kDeeper, kDeep)},
                  {"benronzyunbi_000_US.png", Lettering(192, 24, kHot, 6)},
                  {"benronzyunbi_001_US.png", Lettering(192, 24, Color{0.9f, 0.9f, 0.9f, 1}, 8)},
                  {"benronzyunbi_lang_US.png", Lettering(192, 24, kRim, 5)},
                  {"benronzyunbi_re_000_US.png", Lettering(192, 24, Color{0.45f, 0.75f, 0.95f, 1}, 6)},
                  {"benronzyunbi_re_001_US.png", Lettering(192, 24, Color{0.9f, 0.9f, 0.9f, 1}, 7)},
                  {"benronzyunbi_lang_re_US.png", Lettering(192, 24, Color{0.45f, 0.75f, 0.95f, 1}, 5)}}});
  out.push_back({"br_sele_setumei.srd", {{"panel", Panel(256, 64, kRim, kDeep, kDeeper)}}});
  out.push_back({"br_window.srd", {{"panel", Panel(256, 96, kRim, kDeep, kDeeper)}}});
  out.push_back({"br_window_sele.srd",
                 {{"row", Panel(128, 32, Color{0.5f, 0.45f, 0.4f, 0.8f}, kDeep, kDeeper)},
                  {"row_hot", Panel(128, 32, kRim, kHot, kHotter)}}});
  out.push_back({"br_black.srd", {{"black", sdf::Flat(Color{0, 0, 0, 1}, 16, 16)}}});
  out.push_back({"br_bg_bg_01.srd", {{"bg_01.png", ChapterBackground()}}});
  out.push_back({"t_6zelk_window.srd",
                 {{"panel", Panel(256, 128, kRim, kDeep, kDeeper)},
                  {"row", Panel(128, 32, Color{0.5f, 0.45f, 0.4f, 0.8f}, kDeep, kDeeper)},
                  {"row_hot", Panel(128, 32, kRim, kHot, kHotter)}}});
  out.push_back({"t_6zelk_window_bikkuri.srd", {{"bang", Bang()}}});
  return out;
}

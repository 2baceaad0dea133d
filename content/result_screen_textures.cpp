#include "result_screen_textures.h"

#include <cmath>
#include <cstdio>

sdf::Canvas SevenSegmentDigit(int d, sdf::Color ink);

namespace {

using sdf::Canvas;
using sdf::Color;
using sdf::Mix;

const Color kInk{0.96f, 0.97f, 1.0f, 1};
const Color kGold{0.98f, 0.80f, 0.30f, 1};

Canvas Digit(int d, Color ink = kInk) { return SevenSegmentDigit(d, ink); }

Canvas Panel(int w, int h, Color top, Color bottom) {
  Canvas c(w, h);
  c.Fill(sdf::RoundBox(w / 2.0f, h / 2.0f, w / 2.0f - 1, h / 2.0f - 1, 8), Color{0.55f, 0.78f, 0.86f, 0.9f});
  c.Fill(sdf::RoundBox(w / 2.0f, h / 2.0f, w / 2.0f - 3, h / 2.0f - 3, 7),
         [=](float, float y) { return Mix(top, bottom, y / float(h)); });
  return c;
}

// 64 x 64: the rank marks, a disc with as many rings as the rank is good.
Canvas RankMark(int rank) {
  const Color colors[3] = {kGold, Color{0.78f, 0.82f, 0.88f, 1}, Color{0.78f, 0.50f, 0.30f, 1}};
  Canvas c(64, 64);
  c.Fill(sdf::Circle(32, 32, 28), colors[rank]);
  for (int i = 0; i < 3 - rank; ++i) c.Fill(sdf::Ring(32, 32, 20.0f - i * 6.0f, 1.5f), Color{0.1f, 0.1f, 0.15f, 0.8f});
  return c;
}

// 64 x 64: a chapter's badge: a hexagon-ish disc with n dots.
Canvas ChapterBadge(int n) {
  Canvas c(64, 64);
  c.Fill(sdf::RoundBox(32, 32, 28, 28, 10), Color{0.20f, 0.42f, 0.60f, 1});
  for (int i = 0; i < n; ++i) {
    const float x = 14.0f + (i % 3) * 18.0f, y = n > 3 ? (i < 3 ? 24.0f : 42.0f) : 32.0f;
    c.Fill(sdf::Circle(x, y, 5), kInk);
  }
  return c;
}

// 48 x 48: a phase kind's icon, its hue by kind.
Canvas KindIcon(int kind) {
  const float hue = kind / 9.0f;
  const Color color{0.5f + 0.5f * std::cos(6.283f * hue), 0.5f + 0.5f * std::cos(6.283f * (hue - 0.33f)),
                    0.5f + 0.5f * std::cos(6.283f * (hue - 0.66f)), 1};
  Canvas c(48, 48);
  c.Fill(sdf::RoundBox(24, 24, 21, 21, 6), color);
  c.Fill(sdf::Circle(24, 24, 8), Color{0.05f, 0.05f, 0.1f, 0.7f});
  return c;
}

Canvas Diamond(bool filled) {
  Canvas c(48, 48);
  const auto d = [](float x, float y) { return (std::fabs(x - 24) + std::fabs(y - 24)) * 0.7071f - 14; };
  if (filled) {
    c.Fill(d, kGold);
  } else {
    c.Fill([&](float x, float y) { return std::fabs(d(x, y)) - 1.5f; }, Color{0.6f, 0.6f, 0.7f, 1});
  }
  return c;
}

Canvas Flat(int w, int h, Color color) {
  Canvas c(w, h);
  c.Paint([=](float, float) { return color; });
  return c;
}

// 240 x 135, shown over the whole screen: chapter n's backdrop.
Canvas Backdrop(int n) {
  const float hue = n / 6.0f;
  const Color far{0.05f + 0.10f * hue, 0.08f, 0.16f + 0.10f * (1 - hue), 1};
  const Color near{0.18f + 0.2f * hue, 0.22f, 0.34f, 1};
  Canvas c(240, 135);
  c.Paint([=](float x, float y) { return Mix(far, near, (x / 240.0f + y / 135.0f) / 2); });
  for (int i = 0; i < 6; ++i) c.Fill(sdf::Segment(i * 48.0f, 135, i * 48.0f + 60, 0, 0.6f), Color{1, 1, 1, 0.05f});
  return c;
}

using Pictures = std::vector<std::pair<std::string, Canvas>>;

// Clear pictures up to `size`: numbers the screen never asks for.
void PadTo(Pictures* list, size_t size) {
  while (list->size() < size) list->emplace_back("spare_" + std::to_string(list->size()), Flat(4, 4, {0, 0, 0, 0}));
}

// The ten digits from `first`, digit d at first + (9 - d).
void AddDigits(Pictures* list, const char* prefix, size_t first) {
  PadTo(list, first);
  for (int d = 9; d >= 0; --d) list->emplace_back(std::string(prefix) + std::to_string(d), Digit(d));
}

}  // namespace

std::vector<ResultScreenContainer> ResultScreenContainers() {
  std::vector<ResultScreenContainer> out;
  const Color deep{0.04f, 0.08f, 0.14f, 0.92f}, deeper{0.02f, 0.04f, 0.08f, 0.94f};

  Pictures image;
  image.emplace_back("score_panel", Panel(160, 120, deep, deeper));
  AddDigits(&image, "sel_digit_", 1);
  image.emplace_back("skill_mark", RankMark(0));
  AddDigits(&image, "big_digit_", 20);
  PadTo(&image, 32);
  for (int r = 0; r < 3; ++r) image.emplace_back("rank_" + std::to_string(r), RankMark(r));
  PadTo(&image, 36);
  for (int n = 6; n >= 1; --n) image.emplace_back("case_" + std::to_string(n), ChapterBadge(n));
  out.push_back({"t_resultt_img.srd", std::move(image)});

  Pictures list;
  AddDigits(&list, "score_digit_", 0);
  AddDigits(&list, "row_digit_", 10);
  list.emplace_back("row_panel", Panel(200, 40, Color{0.10f, 0.18f, 0.28f, 0.9f}, deeper));
  PadTo(&list, 26);
  for (int r = 0; r < 3; ++r) list.emplace_back("rank_" + std::to_string(r), RankMark(r));
  list.emplace_back("route_mark", Diamond(true));
  const char* const kinds[9] = {"giron", "hanron", "diver", "ana", "hakkutu", "riron", "scrum", "climax", "panic"};
  for (int k = 0; k < 9; ++k) list.emplace_back(std::string("icon_") + kinds[k] + "_US.png", KindIcon(k));
  out.push_back({"t_resultt_list.srd", std::move(list)});

  out.push_back({"t_resultt_list_scroll.srd",
                 {{"scroll_track", Flat(8, 64, Color{1, 1, 1, 0.15f})}, {"scroll_bar", Flat(8, 64, kGold)}}});

  Pictures routes;
  routes.emplace_back("route_panel", Panel(160, 40, deep, deeper));
  routes.emplace_back("route_on", Diamond(true));
  routes.emplace_back("route_off", Diamond(false));
  AddDigits(&routes, "route_digit_", 6);
  out.push_back({"t_resultt_ura.srd", std::move(routes)});

  Pictures window;
  window.emplace_back("window_panel", Panel(200, 60, deep, deeper));
  window.emplace_back("perfect_mark", Diamond(true));
  window.emplace_back("minus", Digit(10));
  AddDigits(&window, "penalty_digit_", 5);
  out.push_back({"t_resultt_window.srd", std::move(window)});

  Pictures header;
  header.emplace_back("header_band", Flat(64, 8, Color{0.10f, 0.22f, 0.34f, 0.95f}));
  PadTo(&header, 5);
  for (int n = 6; n >= 1; --n) header.emplace_back("case_" + std::to_string(n), ChapterBadge(n));
  out.push_back({"t_resultt_header.srd", std::move(header)});

  out.push_back({"t_resultt_bg.srd", {{"backdrop", Backdrop(0)}}});
  for (int n = 0; n < 6; ++n) {
    char name[32];
    std::snprintf(name, sizeof(name), "t_resultt_bg_%03d.srd", n);
    out.push_back({name, {{"backdrop", Backdrop(n)}}});
  }
  return out;
}

// 40 x 56: a seven-segment digit (10: the minus sign alone).
sdf::Canvas SevenSegmentDigit(int d, sdf::Color ink) {
  // Segments a (top), b, c (right), d (bottom), e, f (left), g (middle).
  static const char* const kSegments[11] = {"abcdef", "bc",  "abdeg",   "abcdg",  "bcfg", "acdfg",
                                            "acdefg", "abc", "abcdefg", "abcdfg", "g"};
  const float l = 10, r = 30, t = 8, m = 28, b = 48, w = 3.2f;
  sdf::Canvas c(40, 56);
  for (const char* s = kSegments[d]; *s != '\0'; ++s) {
    switch (*s) {
      case 'a':
        c.Fill(sdf::Segment(l, t, r, t, w), ink);
        break;
      case 'b':
        c.Fill(sdf::Segment(r, t, r, m, w), ink);
        break;
      case 'c':
        c.Fill(sdf::Segment(r, m, r, b, w), ink);
        break;
      case 'd':
        c.Fill(sdf::Segment(l, b, r, b, w), ink);
        break;
      case 'e':
        c.Fill(sdf::Segment(l, m, l, b, w), ink);
        break;
      case 'f':
        c.Fill(sdf::Segment(l, t, l, m, w), ink);
        break;
      default:
        c.Fill(sdf::Segment(l, m, r, m, w), ink);
        break;
    }
  }
  return c;
}

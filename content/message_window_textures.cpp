#include "message_window_textures.h"

#include <cstdio>

namespace {

using sdf::Canvas;
using sdf::Circle;
using sdf::Color;
using sdf::RoundBox;
using sdf::Segment;

using Pictures = std::vector<std::pair<std::string, Canvas>>;

// 32 x 32: a downward arrow head, the next page.
Canvas Arrow(Color color) {
  Canvas c(32, 32);
  c.Fill(Segment(7, 11, 16, 22, 3.0f), color);
  c.Fill(Segment(16, 22, 25, 11, 3.0f), color);
  return c;
}

// 64 x 24: the auto mark, a rounded tag with three dots running.
Canvas AutoMark(Color color) {
  Canvas c(64, 24);
  c.Fill(RoundBox(32, 12, 31, 11, 10), Color{color.r, color.g, color.b, 0.85f});
  for (int i = 0; i < 3; ++i) c.Fill(Circle(20.0f + 12 * i, 12, 3.5f), Color{0.05f, 0.08f, 0.12f, 1});
  return c;
}

// 32 x 32: the soft glow of a press.
Canvas Glow(Color color) {
  Canvas c(32, 32);
  c.Fill(Circle(16, 16, 15), [=](float x, float y) {
    const float d = std::hypot(x - 16, y - 16) / 15.0f;
    return Color{color.r, color.g, color.b, std::max(0.0f, 1.0f - d) * 0.8f};
  });
  return c;
}

// 32 x 32: the disc under the arrow.
Canvas Disc(Color color) {
  Canvas c(32, 32);
  c.Fill(Circle(16, 16, 14), Color{color.r * 0.25f, color.g * 0.25f, color.b * 0.25f, 0.75f});
  c.Fill(sdf::Ring(16, 16, 14, 1.0f), color);
  return c;
}

// 400 x 70, shown at 1600 x 280: the date's panel, cream inside a rose rim.
Canvas DatePanel() {
  Canvas c(400, 70);
  c.Fill(RoundBox(200, 35, 199, 34, 10), Color{0.95f, 0.58f, 0.68f, 0.98f});
  c.Fill(RoundBox(200, 35, 197, 32, 9), [](float, float y) {
    return sdf::Mix(Color{0.99f, 0.97f, 0.93f, 0.95f}, Color{0.96f, 0.90f, 0.86f, 0.95f}, y / 70.0f);
  });
  return c;
}

// The date window's panel at night: moonlit, so the date's dark text still reads.
Canvas DateNightPanel() {
  Canvas c(400, 70);
  c.Fill(RoundBox(200, 35, 199, 34, 10), Color{0.35f, 0.45f, 0.78f, 0.98f});
  c.Fill(RoundBox(200, 35, 197, 32, 9), [](float, float y) {
    return sdf::Mix(Color{0.80f, 0.84f, 0.96f, 0.95f}, Color{0.70f, 0.75f, 0.92f, 0.95f}, y / 70.0f);
  });
  return c;
}

}  // namespace

std::vector<MessageWindowContainer> MessageWindowContainers() {
  // Looks 1, 0 and 2 in that order within each part (slot 3p + 1 is look 0).
  const Color looks[3] = {Color{0.45f, 0.95f, 0.85f, 1}, Color{0.95f, 0.97f, 1.0f, 1}, Color{1.0f, 0.70f, 0.78f, 1}};
  const char* look_names[3] = {"look1", "look0", "look2"};
  Pictures adv;
  char name[32];
  for (const char* part : {"arrow", "auto", "glow", "disc"}) {
    for (int i = 0; i < 3; ++i) {
      std::snprintf(name, sizeof(name), "%s_%s", part, look_names[i]);
      const std::string p = part;
      adv.emplace_back(name, p == "arrow" ? Arrow(looks[i])
                             : p == "auto" ? AutoMark(looks[i])
                             : p == "glow" ? Glow(looks[i])
                                           : Disc(looks[i]));
    }
  }
  // The date's: entries by (night, day) or (day, night) as its window
  // looks them up: the auto mark's letters 0-7, the plate 8-9, the stop
  // mark 10-11, the arrow 12-13.
  const Color day{1.0f, 0.80f, 0.45f, 1}, night{0.55f, 0.70f, 1.0f, 1};
  Pictures date;
  for (const char* letter : {"u", "t", "o", "a"}) {
    std::snprintf(name, sizeof(name), "auto_%s_night", letter);
    date.emplace_back(name, AutoMark(night));
    std::snprintf(name, sizeof(name), "auto_%s_day", letter);
    date.emplace_back(name, AutoMark(day));
  }
  date.emplace_back("bg_day", Disc(day));
  date.emplace_back("bg_night", Disc(night));
  date.emplace_back("stop_day", Glow(day));
  date.emplace_back("stop_night", Glow(night));
  date.emplace_back("arrow_day", Arrow(day));
  date.emplace_back("arrow_night", Arrow(night));
  return {{"adv_common_page.srd", adv},
          {"vodeza_common_page.srd", date},
          {"vodeza_kaiwa_window.srd",
           {{"date_panel", DatePanel()},
            {"date_line", sdf::AccentLine(Color{0.95f, 0.45f, 0.58f, 1.0f})},
            // The panel's and the accent line's pictures by day and night,
            // which the date's window puts on its parts by name.
            {"base_day_beta.png", DatePanel()},
            {"base_night_beta.png", DateNightPanel()},
            {"ef_day_ef.png", sdf::AccentLine(Color{0.95f, 0.45f, 0.58f, 1.0f})},
            {"ef_night_ef.png", sdf::AccentLine(Color{0.55f, 0.70f, 1.0f, 1.0f})}}}};
}

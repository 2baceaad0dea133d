#include "vodeza_textures.h"

#include <cmath>
#include <cstdio>

#include "field_hud_textures.h"

namespace {

using sdf::Canvas;
using sdf::Circle;
using sdf::Color;
using sdf::Flat;
using sdf::Mix;
using sdf::RoundBox;

using Pictures = std::vector<std::pair<std::string, Canvas>>;

const Color kInk{0.97f, 0.96f, 0.94f, 1};
const Color kRose{0.95f, 0.45f, 0.55f, 1};
const Color kDusk{0.20f, 0.18f, 0.32f, 1};
const Color kSun{1.0f, 0.72f, 0.30f, 1};
const Color kSky{0.35f, 0.70f, 0.95f, 1};

// 256 x 48: a rounded row, its colour fading to the right.
Canvas Row(Color color) {
  Canvas c(256, 48);
  c.Fill(RoundBox(128, 24, 126, 22, 10), [=](float x, float) {
    return Mix(color, Color{color.r, color.g, color.b, 0.55f}, x / 256.0f);
  });
  return c;
}

// 64 x 64: a heart of the colour.
Canvas Heart(Color color) {
  Canvas c(64, 64);
  c.Fill([](float x, float y) {
    const float lobes = std::min(std::hypot(x - 22, y - 24) - 13, std::hypot(x - 42, y - 24) - 13);
    // The point: under the lobes, inside the two lines that meet at (32, 56).
    const float point = std::max(std::fabs(x - 32) * 1.1f + (y - 56), 26 - y);
    return std::min(lobes, point);
  }, color);
  return c;
}

// 128 x 128: a round face of the colour with two eyes.
Canvas Icon(Color color) {
  Canvas c(128, 128);
  c.Fill(Circle(64, 64, 58), color);
  c.Fill(Circle(46, 56, 7), kDusk);
  c.Fill(Circle(82, 56, 7), kDusk);
  c.Fill(RoundBox(64, 86, 18, 4, 4), kDusk);
  return c;
}

// 256 x 160: a place: a sky of the colour over a ground band and a shape.
Canvas Place(Color sky, int kind) {
  Canvas c(256, 160);
  c.Paint([=](float, float y) { return Mix(sky, kInk, y / 320.0f); });
  c.Fill(RoundBox(128, 150, 128, 18, 0), Mix(sky, kDusk, 0.6f));
  switch (kind % 4) {
    case 0: c.Fill(RoundBox(128, 118, 100, 6, 2), kDusk); break;             // boards over water
    case 1: for (int i = 0; i < 5; ++i) c.Fill(Circle(40.0f + 44 * i, 60, 12), kSun); break;  // lanterns
    case 2: c.Fill(RoundBox(128, 100, 60, 40, 30), Color{0.3f, 0.7f, 0.4f, 1}); break;        // leaves
    default: c.Fill(RoundBox(128, 80, 14, 60, 4), kDusk); break;            // a tower
  }
  return c;
}

// 64 x 96: the partner walking, frame 0 or 1.
Canvas Walker(Color color, int frame) {
  Canvas c(64, 96);
  c.Fill(Circle(32, 18, 13), color);
  c.Fill(RoundBox(32, 50, 12, 20, 6), color);
  const float swing = frame == 0 ? 8.0f : -8.0f;
  c.Fill(RoundBox(32 - swing / 2, 82, 4, 12, 3), color);
  c.Fill(RoundBox(32 + swing / 2, 82, 4, 12, 3), color);
  return c;
}

// 100 x 140: a diagnosis card.
Canvas RoundBoxCard() {
  Canvas c(100, 140);
  c.Fill(RoundBox(50, 70, 48, 68, 10), Color{0.10f, 0.09f, 0.16f, 0.85f});
  return c;
}

// 16 x 256, shown over the whole screen: the diagnosis' own backdrop, an
// opaque dusk that deepens towards the cards' row.
Canvas Backdrop() {
  Canvas c(16, 256);
  c.Paint([](float, float y) { return Mix(Color{0.30f, 0.22f, 0.36f, 1}, Color{0.12f, 0.10f, 0.20f, 1}, y / 256.0f); });
  return c;
}

// 64 x 64: a disc (the decide button).
Canvas Circle64(Color color) {
  Canvas c(64, 64);
  c.Fill(Circle(32, 32, 28), color);
  return c;
}

// 64 x 64, tiled over the screen: soft dots.
Canvas Dots() {
  Canvas c(64, 64);
  c.Fill(Circle(16, 16, 6), Color{1.0f, 0.85f, 0.9f, 0.35f});
  c.Fill(Circle(48, 48, 6), Color{1.0f, 0.85f, 0.9f, 0.35f});
  return c;
}

Pictures ViewPictures() {
  // 0, 1 unused; 2W and 2W + 1 the walking partner W (0-3); 32 + d the place of destination d.
  Pictures list;
  const Color walkers[4] = {kRose, kSky, kSun, kInk};
  char name[32];
  for (int i = 0; i < 37; ++i) {
    std::snprintf(name, sizeof(name), "view_%02d", i);
    if (i >= 2 && i < 10) {
      list.emplace_back(name, Walker(walkers[(i - 2) / 2], i % 2));
    } else if (i >= 32) {
      const Color skies[5] = {kSky, kSun, Color{0.5f, 0.85f, 0.6f, 1}, Color{0.75f, 0.5f, 0.9f, 1}, kDusk};
      list.emplace_back(name, Place(skies[i - 32], i - 32));
    } else {
      list.emplace_back(name, Flat(Color{0, 0, 0, 0}));
    }
  }
  return list;
}

Pictures CardPictures() {
  // 0 the card, 1-15 the characters' icons, 18 a bond heart, 19 a point
  // heart, 20-22 the three stages (none, some, close).
  Pictures list;
  char name[32];
  list.emplace_back("card", RoundBoxCard());
  for (int i = 1; i <= 15; ++i) {
    std::snprintf(name, sizeof(name), "icon_%02d", i);
    const float t = (i - 1) / 14.0f;
    list.emplace_back(name, Icon(Mix(kRose, kSky, t)));
  }
  list.emplace_back("unused_16", Flat(Color{0, 0, 0, 0}));
  list.emplace_back("unused_17", Flat(Color{0, 0, 0, 0}));
  list.emplace_back("heart_bond", Heart(kRose));
  list.emplace_back("heart_point", Heart(kSun));
  list.emplace_back("stage_none", Flat(Color{0.25f, 0.25f, 0.30f, 0.9f}));
  list.emplace_back("stage_some", Flat(Color{0.55f, 0.35f, 0.45f, 0.9f}));
  list.emplace_back("stage_close", Flat(Color{0.90f, 0.45f, 0.55f, 0.9f}));
  return list;
}

}  // namespace

std::vector<VodezaContainer> VodezaContainers() {
  std::vector<VodezaContainer> out;
  // The answers' unlit rows are pale: their outlined dark text reads on them
  // over a bright picture as over a dark one.
  out.push_back({"vodeza_3taku.srd", {{"answer_row", Row(Color{0.99f, 0.95f, 0.90f, 0.92f})},
                                      {"answer_hot", Row(kRose)},
                                      {"decide_button", Circle64(kInk)}}});
  out.push_back({"vodeza_dot_filter_base.srd", {{"capture", Flat(kInk)}}});
  out.push_back({"vodeza_dot_filter.srd", {{"dots", Dots()}}});
  out.push_back({"vodeza_date_list.srd", {{"list_row", Row(Color{0.16f, 0.14f, 0.26f, 0.9f})},
                                          {"list_hot", Row(kRose)},
                                          {"list_panel", Flat(Color{0.08f, 0.07f, 0.14f, 0.85f})}}});
  out.push_back({"vodeza_date_view.srd", ViewPictures()});
  out.push_back({"vodeza_sindan.srd",
                 {{"band", Flat(Color{0.10f, 0.09f, 0.16f, 0.9f})}, {"line", Row(kRose)}, {"backdrop", Backdrop()}}});
  out.push_back({"vodeza_sindan_chara.srd", CardPictures()});
  Pictures day = {{"text_night", Flat(kSky)}, {"text_day", Flat(kSun)}, {"base_day", Row(kSun)},
                  {"unused_3", Flat(Color{0, 0, 0, 0})}, {"base_night", Row(kDusk)}};
  char name[16];
  for (int d = 0; d < 10; ++d) {
    std::snprintf(name, sizeof(name), "digit_%d", d);
    day.emplace_back(name, DotDigit(d, kInk));
  }
  out.push_back({"vodeza_day.srd", day});
  out.push_back({"vodeza_day_change.srd", {{"change_band", Flat(Color{0.05f, 0.05f, 0.12f, 0.8f})}}});
  // The HUD: the music panel by day (entries 2 of the base, 1 and 3 of the
  // panel, 0 of a bar) and by night (3; 2 and 4; 1), the counters' digits.
  const Color kPanelDay{0.95f, 0.62f, 0.30f, 0.9f}, kPanelNight{0.20f, 0.30f, 0.60f, 0.9f};
  const Color kClear{0, 0, 0, 0};
  out.push_back({"vodeza_bgm_base.srd", {{"unused_0", Flat(kClear)}, {"unused_1", Flat(kClear)},
                                         {"base_day", Row(kPanelDay)}, {"base_night", Row(kPanelNight)}}});
  out.push_back({"vodeza_bgm.srd", {{"unused_0", Flat(kClear)}, {"band_day", Row(kPanelDay)},
                                    {"band_night", Row(kPanelNight)}, {"edge_day", Flat(kSun)},
                                    {"edge_night", Flat(kSky)}, {"star", Circle64(kInk)}}});
  out.push_back({"vodeza_visualiser.srd", {{"bar_day", Flat(kSun)}, {"bar_night", Flat(kSky)}}});
  out.push_back({"vodeza_drink.srd", {{"plate", Row(Color{0.16f, 0.14f, 0.26f, 0.9f})}}});
  Pictures ticket = {{"plate", Row(Color{0.16f, 0.14f, 0.26f, 0.9f})}};
  Pictures coin = {{"plate", Row(Color{0.16f, 0.14f, 0.26f, 0.9f})}, {"coin", Circle64(kSun)}};
  for (int d = 0; d < 10; ++d) {
    std::snprintf(name, sizeof(name), "suuzi_0%d.png", d);  // found by name
    ticket.emplace_back(name, DotDigit(d, kInk));
    std::snprintf(name, sizeof(name), "coin_digit_%d", d);
    coin.emplace_back(name, StrokeDigit(d, kSun));
  }
  out.push_back({"vodeza_date_ticket.srd", ticket});
  out.push_back({"adv_casino_coin.srd", coin});
  return out;
}

#include "field_hud_textures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

using sdf::Canvas;
using sdf::Color;
using sdf::Flat;
using sdf::Mix;
using sdf::RoundBox;
using sdf::Segment;

// The HUD's three looks: day, night and the closing hours.
constexpr const char* kTimes[3] = {"day", "night", "close"};
const Color kLook[3] = {{0.55f, 0.90f, 1.0f, 1}, {0.62f, 0.62f, 1.0f, 1}, {1.0f, 0.72f, 0.38f, 1}};
const Color kInk{0.96f, 0.97f, 1.0f, 1};
const Color kWarn{1.0f, 0.38f, 0.30f, 1};
const Color kGold{1.0f, 0.82f, 0.32f, 1};

Color Alpha(Color c, float a) { return Color{c.r, c.g, c.b, a}; }

void AddDigits(std::vector<std::pair<std::string, Canvas>>* list, Color ink) {
  char name[32];
  for (int d = 0; d < 10; ++d) {
    std::snprintf(name, sizeof(name), "number_%03d.png", d);
    list->emplace_back(name, DotDigit(d, ink));
  }
}

// 160 x 18, shown at 640 x 72: the plate under a pointed name.
Canvas NamePlate(Color look) {
  Canvas c(160, 18);
  c.Fill(RoundBox(80, 9, 79, 8, 4), [=](float x, float) {
    const float edge = std::clamp((1.0f - std::fabs(x - 80) / 80) * 3.0f, 0.0f, 1.0f);
    return Alpha(Mix(Color{0.02f, 0.05f, 0.10f, 1}, look, 0.12f), 0.85f * edge);
  });
  return c;
}

// 128 x 4: a line that fades out to both ends.
Canvas FadingLine(Color look) {
  Canvas c(128, 4);
  c.Paint([=](float x, float) { return Alpha(look, std::clamp((1.0f - std::fabs(x - 64) / 64) * 2.0f, 0.0f, 1.0f)); });
  return c;
}

// 32 x 32: the top-left corner bracket of the search frame (the movie mirrors it).
Canvas Bracket(Color look) {
  Canvas c(32, 32);
  c.Fill(Segment(3, 3, 28, 3, 2), look);
  c.Fill(Segment(3, 3, 3, 28, 2), look);
  return c;
}

// 64 x 64: the marks over the pointer, by kind.
Canvas Magnifier(Color look) {
  Canvas c(64, 64);
  c.Fill(sdf::Ring(26, 26, 14, 3), look);
  c.Fill(Segment(37, 37, 54, 54, 4), look);
  return c;
}
Canvas Bubble(Color look) {
  Canvas c(64, 64);
  c.Fill(RoundBox(32, 26, 24, 16, 8), look);
  c.Fill(Segment(22, 38, 16, 54, 3), look);
  return c;
}
Canvas Box(Color look) {
  Canvas c(64, 64);
  c.Fill(RoundBox(32, 34, 20, 16, 3), look);
  c.Fill(Segment(12, 26, 52, 26, 1.5f), Color{0.05f, 0.08f, 0.12f, 1});
  return c;
}
Canvas PointerRing(Color look, float radius, float width) {
  Canvas c(64, 64);
  c.Fill(sdf::Ring(32, 32, radius, width), look);
  return c;
}
Canvas PointerDot(Color look) {
  Canvas c(64, 64);
  c.Fill(sdf::Circle(32, 32, 5), look);
  return c;
}

// 64 x 64: a question mark.
Canvas QuestionMark() {
  Canvas c(64, 64);
  c.Fill(sdf::Circle(32, 32, 30), Color{0.05f, 0.08f, 0.14f, 0.8f});
  c.Fill([](float x, float y) {
    const float ring = std::fabs(std::hypot(x - 32, y - 24) - 10) - 3.5f;
    return y > 26 && x < 32 ? 99.0f : ring;  // the hook, open at the lower left
  }, kGold);
  c.Fill(Segment(32, 34, 32, 40, 3.5f), kGold);
  c.Fill(sdf::Circle(32, 50, 4), kGold);
  return c;
}

// 8 x 64: a line that fades towards its far end.
Canvas TargetLine() {
  Canvas c(8, 64);
  c.Paint([](float x, float y) { return Alpha(kGold, (1.0f - std::fabs(x - 4) / 4) * (1.0f - y / 64)); });
  return c;
}

// 64 x 64: the first object action's ball and the second's burst.
Canvas Ball() {
  Canvas c(64, 64);
  c.Fill(sdf::Circle(32, 32, 22), [](float x, float y) {
    return Mix(Color{1, 1, 1, 1}, kLook[0], std::min(std::hypot(x - 26, y - 26) / 26, 1.0f));
  });
  return c;
}
Canvas Burst() {
  Canvas c(64, 64);
  for (int k = 0; k < 8; ++k) {
    const float a = float(k) * 3.14159265f / 4;
    c.Fill(Segment(32 + 12 * std::cos(a), 32 + 12 * std::sin(a), 32 + 28 * std::cos(a), 32 + 28 * std::sin(a), 2.5f),
           kGold);
  }
  return c;
}

// 48 x 32: a camera-turn arrow pointing up (the movie turns it).
Canvas Arrow(Color look) {
  Canvas c(48, 32);
  c.Fill([](float x, float y) {
    // A chevron: two strokes meeting at the top.
    return std::min(Segment(6, 26, 24, 8, 3.5f)(x, y), Segment(24, 8, 42, 26, 3.5f)(x, y));
  }, look);
  return c;
}

// 64 x 8 and 32 x 32: the limit bar of a blocked direction and a blocked corner.
Canvas LimitBar() {
  Canvas c(64, 8);
  c.Paint([](float x, float) { return Alpha(kWarn, std::clamp((1.0f - std::fabs(x - 32) / 32) * 2.5f, 0.0f, 0.9f)); });
  return c;
}

// 64 x 64: a medal.
Canvas Medal() {
  Canvas c(64, 64);
  c.Fill(sdf::Circle(32, 32, 28), Color{0.70f, 0.48f, 0.12f, 1});
  c.Fill(sdf::Circle(32, 32, 24), kGold);
  c.Fill(sdf::Ring(32, 32, 15, 2), Color{0.80f, 0.55f, 0.15f, 1});
  return c;
}

// A dark panel with a rim, as large as asked.
Canvas Panel(int w, int h, Color rim) {
  Canvas c(w, h);
  c.Fill(RoundBox(w / 2.0f, h / 2.0f, w / 2.0f - 1, h / 2.0f - 1, 6), rim);
  c.Fill(RoundBox(w / 2.0f, h / 2.0f, w / 2.0f - 3, h / 2.0f - 3, 5), [=](float, float y) {
    return Mix(Color{0.04f, 0.08f, 0.13f, 0.92f}, Color{0.02f, 0.04f, 0.07f, 0.92f}, y / float(h));
  });
  return c;
}

// 150 x 200, shown at 600 x 800: the dormitory's floor, the player's room at
// its south end (the world's origin at (97, 191.75), x mirrored as the map
// draws it), the corridor running north from it with three rooms each side,
// the stairs at its north end.
Canvas DormFloor() {
  Canvas c(150, 200);
  const Color wall{0.70f, 0.88f, 0.96f, 1}, floor{0.18f, 0.30f, 0.38f, 0.85f}, room{0.12f, 0.20f, 0.27f, 0.85f};
  c.Fill(RoundBox(77, 104, 8, 92, 2), floor);  // the corridor
  for (int k = 0; k < 3; ++k) {
    c.Fill(RoundBox(42, 40.0f + 50 * k, 18, 20, 2), room);   // west rooms
    c.Fill(RoundBox(116, 40.0f + 50 * k, 22, 20, 2), room);  // east rooms (the lit ones)
  }
  c.Fill(RoundBox(97, 189, 11, 9, 2), Color{0.16f, 0.27f, 0.36f, 0.9f});  // the player's room
  c.Fill(RoundBox(77, 9, 12, 5, 1), Color{0.24f, 0.38f, 0.30f, 0.85f});   // the stairs
  for (int step = 0; step < 5; ++step) c.Fill(Segment(67.0f + 5 * step, 5, 67.0f + 5 * step, 13, 0.6f), wall);
  c.Fill([](float x, float y) { return std::fabs(RoundBox(75, 100, 71, 97, 3)(x, y)) - 0.8f; }, wall);
  c.Fill(RoundBox(106, 188.5f, 1, 3, 0.5f), kGold);  // the notice board, on the room's east wall
  return c;
}

// 150 x 100: the pier's map: water to the north, the quay along it with
// three sheds, the crates at its west end and the lamp post.
Canvas PierFloor() {
  Canvas c(150, 100);
  const Color wall{0.70f, 0.88f, 0.96f, 1}, water{0.08f, 0.22f, 0.36f, 0.85f}, quay{0.30f, 0.40f, 0.46f, 0.85f};
  const Color shed{0.16f, 0.24f, 0.30f, 0.85f}, crate{0.55f, 0.40f, 0.22f, 0.9f};
  c.Fill(RoundBox(75, 22, 72, 20, 2), water);
  c.Fill(RoundBox(75, 62, 72, 20, 2), quay);
  for (int k = 0; k < 3; ++k) c.Fill(RoundBox(58.0f + 30 * k, 72, 12, 9, 2), shed);
  for (int k = 0; k < 3; ++k) c.Fill(RoundBox(14.0f + 8 * (k % 2), 52.0f + 7 * k, 3.5f, 3.5f, 0.5f), crate);
  c.Fill(Segment(4, 42, 146, 42, 0.8f), wall);  // the quay's edge
  c.Fill(sdf::Circle(112, 46, 2), kGold);        // the lamp post
  c.Fill([](float x, float y) { return std::fabs(RoundBox(75, 50, 71, 45, 3)(x, y)) - 0.8f; }, wall);
  return c;
}

// 150 x 100: chapter 6's archive hall from above, the long hall running up
// the picture, its four pillars, the far arch at the top.
Canvas HallFloor() {
  Canvas c(150, 100);
  const Color wall{0.70f, 0.88f, 0.96f, 1}, floor{0.16f, 0.18f, 0.26f, 0.85f}, pillar{0.36f, 0.40f, 0.50f, 0.9f};
  c.Fill(RoundBox(75, 50, 34, 46, 2), floor);
  for (int k = 0; k < 4; ++k) c.Fill(RoundBox(k % 2 == 0 ? 53.0f : 97.0f, k < 2 ? 34.0f : 68.0f, 3, 3, 0.5f), pillar);
  c.Fill(Segment(66, 5, 84, 5, 1.2f), kGold);  // the far arch
  c.Fill([](float x, float y) { return std::fabs(RoundBox(75, 50, 34, 46, 2)(x, y)) - 0.8f; }, wall);
  return c;
}

// 32 x 32: the north mark, an "N".
Canvas North() {
  Canvas c(32, 32);
  c.Fill(sdf::Circle(16, 16, 14), Color{0.05f, 0.08f, 0.14f, 0.9f});
  c.Fill(Segment(10, 23, 10, 9, 2), kInk);
  c.Fill(Segment(10, 9, 22, 23, 2), kInk);
  c.Fill(Segment(22, 23, 22, 9, 2), kInk);
  return c;
}

// 64 x 64: the player's view cone pointing up, the player a dot at its foot.
Canvas ViewCone() {
  Canvas c(64, 64);
  c.Fill([](float x, float y) {
    const float dx = std::fabs(x - 32), dy = 40 - y;
    return dy < 0 || dy > 34 ? 99.0f : dx - dy * 0.55f;
  }, Alpha(kLook[0], 0.45f));
  c.Fill(sdf::Circle(32, 40, 6), Color{1.0f, 0.95f, 0.55f, 1});
  return c;
}

// 150 x 110, shown at 300 x 220: the map's frame.
Canvas MapFrame() {
  Canvas c(150, 110);
  c.Fill([](float x, float y) { return std::fabs(RoundBox(75, 55, 73, 53, 8)(x, y)) - 1.2f; }, kLook[0]);
  return c;
}

// 512 x 32: the band under the guide line.
Canvas GuideBand() {
  Canvas c(512, 32);
  c.Paint([](float x, float y) {
    const float edge = std::clamp((1.0f - x / 512) * 3.0f, 0.0f, 1.0f);
    return Color{0.03f, 0.06f, 0.10f, edge * (0.65f + 0.2f * (1.0f - std::fabs(y - 16) / 16))};
  });
  return c;
}

}  // namespace

std::vector<FieldHudContainer> FieldHudContainers() {
  std::vector<FieldHudContainer> out;
  auto& name = out.emplace_back(FieldHudContainer{"adv_search_name.srd", {}}).pictures;
  for (int t = 0; t < 3; ++t) name.emplace_back(t == 0 ? "beta_000.png" : std::string("beta_") + kTimes[t] + ".png", NamePlate(kLook[t]));
  for (int t = 0; t < 3; ++t) name.emplace_back(t == 0 ? "line_000.png" : std::string("line_") + kTimes[t] + ".png", FadingLine(kLook[t]));

  // Slots: 0 the focus glow, 1-3 the brackets (close, day, night), 4-6 the edges.
  auto& search = out.emplace_back(FieldHudContainer{"adv_search_3d.srd", {}}).pictures;
  search.emplace_back("focus_glow", FadingLine(kInk));
  for (int t : {2, 0, 1}) search.emplace_back(std::string("bracket_") + kTimes[t], Bracket(kLook[t]));
  for (int t : {2, 0, 1}) search.emplace_back(std::string("edge_") + kTimes[t], FadingLine(kLook[t]));

  // Slots 7 k + 0-6: look k's search, talk and item marks, ring, moving ring, focus ring, dot.
  auto& mark = out.emplace_back(FieldHudContainer{"adv_search_target.srd", {}}).pictures;
  for (int t = 0; t < 3; ++t) {
    const std::string stem = std::string("material_") + kTimes[t];
    mark.emplace_back(stem + "_sarch.png", Magnifier(kLook[t]));
    mark.emplace_back(stem + "_talk.png", Bubble(kLook[t]));
    mark.emplace_back(stem + "_item.png", Box(kLook[t]));
    mark.emplace_back(stem + ".png", PointerRing(kLook[t], 22, 2));
    mark.emplace_back(stem + "_move.png", PointerRing(Alpha(kLook[t], 0.6f), 26, 1.5f));
    mark.emplace_back(stem + "_act.png", PointerRing(kInk, 28, 2.5f));
    mark.emplace_back(stem + "_on.png", PointerDot(kLook[t]));
  }
  out.push_back({"adv_target_hatena.srd", {{"hatena", QuestionMark()}}});
  out.push_back({"adv_target_line.srd", {{"target_line", TargetLine()}}});
  out.push_back({"adv_obj_action_tama.srd", {{"tama", Ball()}}});
  out.push_back({"adv_obj_action_ef.srd", {{"burst", Burst()}}});
  auto& arrows = out.emplace_back(FieldHudContainer{"adv_camera.srd", {}}).pictures;
  for (int t : {2, 0, 1}) arrows.emplace_back(std::string("arrow_") + kTimes[t], Arrow(kLook[t]));
  out.push_back({"adv_camera_limit.srd", {{"limit_bar", LimitBar()}, {"limit_corner", Bracket(kWarn)}}});
  auto& medal = out.emplace_back(FieldHudContainer{"adv_medal_get_s.srd", {{"medal", Medal()}}}).pictures;
  AddDigits(&medal, kGold);
  auto& total = out.emplace_back(FieldHudContainer{"adv_medal_get.srd", {{"medal_panel", Panel(96, 40, kGold)}}}).pictures;
  AddDigits(&total, kGold);
  out.push_back({"adv_map_base.srd", {{"map_panel", Panel(150, 110, Alpha(kLook[0], 0.8f))}}});
  out.push_back({"adv_map_000.srd",
                 {{"dorm_floor", DormFloor()},
                  {"map_mask", Flat(Color{1, 1, 1, 1})},
                  {"floor_shadow", Flat(Color{0.0f, 0.0f, 0.05f, 0.45f})},
                  {"room_lit", Flat(Color{1.0f, 0.90f, 0.55f, 0.35f})}}});
  out.push_back({"adv_map_001.srd",
                 {{"pier_floor", PierFloor()},
                  {"map_mask", Flat(Color{0, 0, 0, 0})},
                  {"floor_shadow", Flat(Color{0.0f, 0.0f, 0.05f, 0.45f})},
                  {"room_lit", Flat(Color{1.0f, 0.90f, 0.55f, 0.35f})}}});
  out.push_back({"adv_map_002.srd",
                 {{"hall_floor", HallFloor()},
                  {"map_mask", Flat(Color{0, 0, 0, 0})},
                  {"floor_shadow", Flat(Color{0.0f, 0.0f, 0.05f, 0.45f})},
                  {"room_lit", Flat(Color{1.0f, 0.90f, 0.55f, 0.35f})}}});
  out.push_back({"adv_map_north.srd", {{"north", North()}}});
  out.push_back({"adv_map_cursor.srd", {{"view_cone", ViewCone()}}});
  out.push_back({"adv_map_waku.srd", {{"map_frame", MapFrame()}, {"chara_dot", PointerDot(kWarn)}}});
  out.push_back({"adv_pro_guide.srd", {{"guide_band", GuideBand()}}});
  return out;
}

Canvas DotDigit(int d, Color ink) {
  static const char* const kRows[10][5] = {
      {"###", "#.#", "#.#", "#.#", "###"}, {".#.", "##.", ".#.", ".#.", "###"}, {"###", "..#", "###", "#..", "###"},
      {"###", "..#", ".##", "..#", "###"}, {"#.#", "#.#", "###", "..#", "..#"}, {"###", "#..", "###", "..#", "###"},
      {"###", "#..", "###", "#.#", "###"}, {"###", "..#", ".#.", ".#.", ".#."}, {"###", "#.#", "###", "#.#", "###"},
      {"###", "#.#", "###", "..#", "###"}};
  Canvas c(24, 40);
  for (int row = 0; row < 5; ++row) {
    for (int column = 0; column < 3; ++column) {
      if (kRows[d][row][column] != '#') continue;
      c.Fill(RoundBox(4.0f + 8 * column, 4.0f + 8 * row, 3.4f, 3.4f, 1.5f), ink);
    }
  }
  return c;
}

Canvas StrokeDigit(int d, Color ink) {
  constexpr float kLeft = 5.0f, kRight = 19.0f, kTop = 5.0f, kMiddle = 20.0f, kBottom = 35.0f, kHalf = 2.3f;
  struct Stroke {
    float ax, ay, bx, by;
  };
  // The seven strokes of a segment digit: top, upper right, lower right,
  // bottom, lower left, upper left, middle.
  const Stroke kSegments[7] = {{kLeft, kTop, kRight, kTop},       {kRight, kTop, kRight, kMiddle},
                               {kRight, kMiddle, kRight, kBottom}, {kLeft, kBottom, kRight, kBottom},
                               {kLeft, kMiddle, kLeft, kBottom},   {kLeft, kTop, kLeft, kMiddle},
                               {kLeft, kMiddle, kRight, kMiddle}};
  static const char* const kLit[10] = {"", "", "abged", "abgcd", "fgbc", "afgcd", "afgedc", "a", "abcdefg", "abcdfg"};
  std::vector<Stroke> strokes;
  for (const char* s = kLit[d]; *s != '\0'; ++s) strokes.push_back(kSegments[*s - 'a']);
  if (d == 1) {
    strokes.push_back({12.0f, kTop, 12.0f, kBottom});
    strokes.push_back({7.5f, 9.5f, 12.0f, kTop});
  } else if (d == 7) {
    strokes.push_back({kRight, kTop, 10.0f, kBottom});
  }
  Canvas c(24, 40);
  if (d == 0) {
    // An outline of a stadium (a rounded box whose ends are half circles).
    const auto box = RoundBox(12.0f, 20.0f, 7.0f, 15.0f, 7.0f);
    c.Fill([=](float x, float y) { return std::fabs(box(x, y)) - kHalf; }, ink);
    return c;
  }
  c.Fill(
      [=](float x, float y) {
        float distance = 1e9f;
        for (const Stroke& s : strokes) distance = std::min(distance, Segment(s.ax, s.ay, s.bx, s.by, kHalf)(x, y));
        return distance;
      },
      ink);
  return c;
}

#include "climax_textures.h"

#include <cmath>
#include <cstdio>

namespace {

using namespace sdf;  // the drawing kit: Canvas, Color, the distance shapes

const Color kInk{0.10f, 0.08f, 0.10f, 1};
const Color kPaper{0.96f, 0.93f, 0.84f, 1};
const Color kWhite{0.97f, 0.97f, 1.0f, 1};
const Color kGold{0.98f, 0.80f, 0.30f, 1};
const Color kRed{0.90f, 0.25f, 0.22f, 1};
const Color kSea{0.20f, 0.42f, 0.58f, 1};

using Pictures = std::vector<std::pair<std::string, Canvas>>;

Canvas Flat(int w, int h, Color color) {
  Canvas c(w, h);
  c.Paint([=](float, float) { return color; });
  return c;
}

// A rimmed panel with a vertical gradient.
Canvas Panel(int w, int h, Color rim, Color top, Color bottom, float radius = 8) {
  Canvas c(w, h);
  c.Fill(RoundBox(w / 2.0f, h / 2.0f, w / 2.0f - 1, h / 2.0f - 1, radius), rim);
  c.Fill(RoundBox(w / 2.0f, h / 2.0f, w / 2.0f - 3, h / 2.0f - 3, radius - 1),
         [=](float, float y) { return Mix(top, bottom, y / float(h)); });
  return c;
}

// 40 x 56: a seven-segment digit.
Canvas Digit(int d, Color ink) {
  static const char* const kSegments[10] = {"abcdef", "bc", "abdeg", "abcdg", "bcfg",
                                            "acdfg",  "acdefg", "abc", "abcdefg", "abcdfg"};
  const float l = 10, r = 30, t = 8, m = 28, b = 48, w = 3.2f;
  const float ends[7][4] = {{l, t, r, t}, {r, t, r, m}, {r, m, r, b}, {l, b, r, b},
                            {l, m, l, b}, {l, t, l, m}, {l, m, r, m}};
  Canvas c(40, 56);
  for (const char* s = kSegments[d]; *s != '\0'; ++s) {
    const float* e = ends[*s - 'a'];
    c.Fill(Segment(e[0], e[1], e[2], e[3], w), ink);
  }
  return c;
}

void AddDigits(Pictures* list, const char* format, Color ink) {
  for (int d = 0; d <= 9; ++d) {
    char name[32];
    std::snprintf(name, sizeof(name), format, d);
    list->emplace_back(name, Digit(d, ink));
  }
}

// ---- The pieces: 64 x 64 pictures on a paper tile.

Canvas PieceTile() {
  Canvas c(64, 64);
  c.Fill(RoundBox(32, 32, 31, 31, 6), kInk);
  c.Fill(RoundBox(32, 32, 29, 29, 5), kPaper);
  return c;
}

Canvas LanternHook() {
  Canvas c = PieceTile();
  c.Fill(Segment(32, 8, 32, 18, 1.6f), kInk);
  c.Fill(Ring(32, 12, 5, 1.4f), kInk);
  c.Fill(RoundBox(32, 36, 11, 15, 4), Color{0.95f, 0.62f, 0.20f, 1});
  c.Fill([](float x, float y) { return std::fabs(RoundBox(32, 36, 11, 15, 4)(x, y)) - 1.5f; }, kInk);
  c.Fill(Circle(32, 38, 5), kGold);
  return c;
}

Canvas WetRope() {
  Canvas c = PieceTile();
  for (int i = 0; i < 6; ++i) {
    const float x0 = 10 + i * 8.0f, x1 = x0 + 8;
    const float y0 = 30 + 6 * std::sin(i * 1.2f), y1 = 30 + 6 * std::sin((i + 1) * 1.2f);
    c.Fill(Segment(x0, y0, x1, y1, 3), Color{0.55f, 0.40f, 0.25f, 1});
  }
  for (const float x : {18.0f, 34.0f, 48.0f}) c.Fill(Circle(x, 48, 2.5f), kSea);
  c.Fill(Segment(52, 22, 58, 16, 1.2f), kInk);  // the cut end
  return c;
}

Canvas TideTable() {
  Canvas c = PieceTile();
  c.Fill(RoundBox(32, 32, 20, 22, 2), kWhite);
  for (int row = 0; row < 4; ++row) c.Fill(Segment(14, 18 + row * 9.0f, 50, 18 + row * 9.0f, 0.8f), kInk);
  c.Fill(Segment(30, 12, 30, 52, 0.8f), kInk);
  for (int i = 0; i < 4; ++i) c.Fill(Segment(12 + i * 10.0f, 56, 17 + i * 10.0f, 52, 1.2f), kSea);
  return c;
}

Canvas TornTicket() {
  Canvas c = PieceTile();
  c.Fill(RoundBox(30, 32, 18, 11, 2), Color{0.85f, 0.55f, 0.60f, 1});
  for (int i = 0; i < 5; ++i) c.Fill(Circle(48, 22 + i * 5.0f, 2.2f), kPaper);  // the torn edge
  c.Fill(Segment(18, 28, 36, 28, 1), kInk);
  c.Fill(Segment(18, 35, 30, 35, 1), kInk);
  return c;
}

Canvas Padlock() {
  Canvas c = PieceTile();
  c.Fill(Ring(32, 26, 9, 2.5f), kInk);
  c.Fill(RoundBox(32, 40, 14, 11, 3), Color{0.45f, 0.45f, 0.52f, 1});
  c.Fill(Circle(32, 39, 3), kInk);
  return c;
}

Canvas Piece(int piece) {
  switch (piece) {
    case 0:
      return LanternHook();
    case 1:
      return WetRope();
    case 2:
      return TideTable();
    default:
      return TornTicket();
  }
}

// ---- Small marks

Canvas Check(Color color) {
  Canvas c(32, 32);
  c.Fill(Segment(6, 17, 13, 25, 3), color);
  c.Fill(Segment(13, 25, 27, 7, 3), color);
  return c;
}

// 32 x 32: a triangle pointing up (or down).
Canvas Arrow(bool up, Color color) {
  Canvas c(32, 32);
  const float tip = up ? 6.0f : 26.0f, base = up ? 26.0f : 6.0f;
  c.Fill([=](float x, float y) {
    const float t = (y - tip) / (base - tip);
    if (t < 0 || t > 1) return 1.0f;
    return std::fabs(x - 16) - 12 * t;
  }, color);
  return c;
}

// 32 x 32: a chevron pointing left (or right).
Canvas Chevron(bool left, Color color) {
  Canvas c(32, 32);
  const float tip = left ? 8.0f : 24.0f, back = left ? 22.0f : 10.0f;
  c.Fill(Segment(back, 4, tip, 16, 3), color);
  c.Fill(Segment(tip, 16, back, 28, 3), color);
  return c;
}

Canvas Frame(int w, int h, Color color, float width) {
  Canvas c(w, h);
  c.Fill([=](float x, float y) { return std::fabs(RoundBox(w / 2.0f, h / 2.0f, w / 2.0f - width, h / 2.0f - width, 4)(x, y)) - width; }, color);
  return c;
}

Canvas Heart(float fill) {
  Canvas c(48, 48);
  const auto shape = [](float x, float y) {
    const float a = Circle(16, 18, 10)(x, y), b = Circle(32, 18, 10)(x, y);
    const float t = (y - 18) / 24;
    const float v = t < 0 || t > 1 ? 1.0f : std::fabs(x - 24) - 19 * (1 - t);
    return std::min(std::min(a, b), v);
  };
  c.Fill(shape, Color{0.30f, 0.10f, 0.14f, 1});
  c.Fill([&](float x, float y) { return std::max(shape(x, y) + 2, y - (42 - 34 * fill)); }, kRed);
  return c;
}

// A band across the screen with a stripe along its middle.
Canvas Band(Color body, Color stripe) {
  Canvas c(480, 60);
  c.Paint([=](float, float y) { return Mix(body, stripe, 1.0f - std::fabs(y - 30) / 30); });
  c.Fill(Segment(0, 4, 480, 4, 1.2f), kWhite);
  c.Fill(Segment(0, 56, 480, 56, 1.2f), kWhite);
  return c;
}

// ---- The comic's pages: each panel its own picture, drawn at a quarter size.

struct PanelArt {
  int x, y, w, h;  // on screen
  int scene;       // what the panel shows
};

// Page 0: the quay at dusk (the table's hole, the hook's hole); then the tide.
// Page 1: the boat and the rope's hole; then the quay dry.
const PanelArt kPages[2][3] = {
    {{730, 210, 440, 310, 0}, {1190, 210, 600, 310, 1}, {730, 540, 1060, 290, 2}},
    {{730, 210, 1060, 310, 3}, {730, 540, 440, 290, 4}, {1190, 540, 600, 290, 5}},
};

Canvas PanelPicture(const PanelArt& p) {
  const int w = p.w / 4, h = p.h / 4;
  Canvas c(w, h);
  const float horizon = h * 0.62f;
  const int scene = p.scene;
  c.Paint([=](float, float y) {
    if (y > horizon) return Mix(kSea, Color{0.08f, 0.16f, 0.26f, 1}, (y - horizon) / (h - horizon));
    const Color dusk{0.92f, 0.66f, 0.42f, 1}, night{0.22f, 0.20f, 0.36f, 1};
    return Mix(scene % 2 == 0 ? dusk : night, kPaper, 0.35f * (1 - y / horizon));
  });
  for (int i = 0; i < 4; ++i) {
    const float y = horizon + 4 + i * 6.0f;
    c.Fill(Segment(w * 0.1f + i * 7, y, w * 0.4f + i * 7, y, 0.6f), Color{1, 1, 1, 0.35f});
  }
  switch (scene) {
    case 0:
    case 4:  // the quay's posts
      for (int i = 0; i < 3; ++i) c.Fill(RoundBox(w * 0.65f + i * 12, horizon - 6, 2.5f, 10, 1), kInk);
      break;
    case 1:  // the lantern on its pole
      c.Fill(Segment(w * 0.8f, horizon, w * 0.8f, h * 0.15f, 1.5f), kInk);
      c.Fill(Circle(w * 0.8f - 6, h * 0.2f, 4), kGold);
      break;
    case 2:  // the tide coming in
      for (int i = 0; i < 8; ++i) c.Fill(Circle(w * (0.1f + i * 0.11f), horizon, 5), Color{0.80f, 0.90f, 0.95f, 0.6f});
      break;
    case 3:  // the boat
      c.Fill(RoundBox(w * 0.3f, horizon + 2, 26, 5, 4), Color{0.45f, 0.28f, 0.18f, 1});
      c.Fill(Segment(w * 0.3f, horizon - 2, w * 0.3f, horizon - 24, 1), kInk);
      break;
    default:  // the quay dry, two figures
      c.Fill(Circle(w * 0.3f, horizon - 14, 4), kInk);
      c.Fill(RoundBox(w * 0.3f, horizon - 4, 4, 7, 2), kInk);
      c.Fill(Circle(w * 0.45f, horizon - 14, 4), kInk);
      c.Fill(RoundBox(w * 0.45f, horizon - 4, 4, 7, 2), kInk);
      break;
  }
  c.Fill([=](float x, float y) { return std::fabs(RoundBox(w / 2.0f, h / 2.0f, w / 2.0f - 1.2f, h / 2.0f - 1.2f, 0)(x, y)) - 1.2f; }, kInk);
  return c;
}

Canvas QuestionMark() {
  Canvas c(64, 64);
  c.Fill(RoundBox(32, 32, 31, 31, 4), Color{0.10f, 0.08f, 0.12f, 0.92f});
  c.Fill([](float x, float y) { return std::fabs(RoundBox(32, 32, 28, 28, 3)(x, y)) - 1.2f; }, kGold);
  c.Fill([](float x, float y) {
    const float arc = std::fabs(std::hypot(x - 32, y - 24) - 9) - 3;
    return y > 26 && x < 32 ? 1.0f : arc;
  }, kGold);
  c.Fill(Segment(32, 33, 32, 40, 3), kGold);
  c.Fill(Circle(32, 48, 3.5f), kGold);
  return c;
}

// The replay's page seen whole: paper with its panel borders.
Canvas PageSheet() {
  Canvas c(280, 166);
  c.Fill(RoundBox(140, 83, 139, 82, 2), kPaper);
  c.Fill([](float x, float y) { return std::fabs(RoundBox(140, 83, 136, 79, 2)(x, y)) - 0.8f; }, kInk);
  return c;
}

Canvas Cursor(Color color) {
  Canvas c(64, 64);
  c.Fill(Ring(32, 32, 22, 2.5f), color);
  for (const float a : {0.0f, 1.5708f, 3.1416f, 4.7124f}) {
    c.Fill(Segment(32 + 14 * std::cos(a), 32 + 14 * std::sin(a), 32 + 30 * std::cos(a), 32 + 30 * std::sin(a), 2), color);
  }
  return c;
}

Canvas Bullet(Color color) {
  Canvas c(64, 64);
  c.Fill(RoundBox(32, 32, 26, 9, 9), color);
  c.Fill(Circle(52, 32, 7), kWhite);
  return c;
}

Canvas Burst(Color color) {
  Canvas c(96, 96);
  for (int i = 0; i < 10; ++i) {
    const float a = i * 0.628f;
    c.Fill(Segment(48 + 12 * std::cos(a), 48 + 12 * std::sin(a), 48 + 44 * std::cos(a), 48 + 44 * std::sin(a), 3), color);
  }
  return c;
}

Canvas Crack() {
  Canvas c(480, 270);
  const float lines[][4] = {{240, 135, 90, 20},  {240, 135, 400, 40}, {240, 135, 470, 200}, {240, 135, 300, 265},
                            {240, 135, 60, 240}, {240, 135, 10, 120}, {90, 20, 40, 0},      {400, 40, 460, 10}};
  for (const auto& l : lines) c.Fill(Segment(l[0], l[1], l[2], l[3], 1.2f), kWhite);
  return c;
}

// 96 x 96: the hero's face at the end of the puzzle (two looks).
Canvas Hero(Color hair) {
  Canvas c(96, 96);
  c.Fill(Circle(48, 52, 30), Color{0.95f, 0.82f, 0.70f, 1});
  c.Fill([&](float x, float y) { return std::max(Circle(48, 46, 32)(x, y), y - 40); }, hair);
  c.Fill(Circle(38, 56, 3), kInk);
  c.Fill(Circle(58, 56, 3), kInk);
  c.Fill(Segment(40, 70, 56, 68, 1.5f), kInk);
  return c;
}

}  // namespace

std::vector<ClimaxContainer> ClimaxContainers() {
  std::vector<ClimaxContainer> out;
  const Color deep{0.06f, 0.08f, 0.14f, 0.92f}, deeper{0.02f, 0.03f, 0.07f, 0.94f}, rim{0.90f, 0.72f, 0.35f, 1};

  Canvas backdrop(240, 135);
  backdrop.Paint([](float x, float y) {
    const float dots = 0.5f + 0.5f * std::sin(x * 0.9f) * std::sin(y * 0.9f);
    return Mix(Color{0.16f, 0.10f, 0.14f, 1}, Color{0.30f, 0.16f, 0.18f, 1}, 0.25f * dots + 0.5f * y / 135);
  });
  out.push_back({"climax_bg_01.srd", {{"backdrop", backdrop}}});
  out.push_back({"climax_title.srd", {{"title_band", Panel(330, 34, rim, deep, deeper)}}});
  out.push_back({"climax_koma_base.srd", {{"shelf_panel", Panel(150, 70, rim, deep, deeper)}}});

  Pictures shelf;
  shelf.emplace_back("cell", Panel(38, 38, Color{0.55f, 0.50f, 0.45f, 1}, Color{0.16f, 0.14f, 0.16f, 1}, deeper, 4));
  shelf.emplace_back("piece_blank", PieceTile());
  AddDigits(&shelf, "lock_no_%d.png", kGold);
  shelf.emplace_back("ok", Check(Color{0.55f, 0.95f, 0.60f, 1}));
  shelf.emplace_back("act", Frame(40, 40, kGold, 1.5f));
  shelf.emplace_back("act_l", Frame(40, 40, kWhite, 2.0f));
  shelf.emplace_back("up", Arrow(true, kGold));
  shelf.emplace_back("down", Arrow(false, kGold));
  out.push_back({"climax_koma_choise.srd", std::move(shelf)});

  // A rim only: the pages show through it.
  out.push_back({"climax_page_base.srd", {{"page_frame", Frame(285, 175, rim, 3.0f)}}});
  out.push_back({"climax_page_01.srd",
                 {{"track", Flat(8, 8, Color{1, 1, 1, 0.25f})},
                  {"marker", Flat(8, 8, kGold)},
                  {"arrow_l", Chevron(true, kGold)},
                  {"arrow_r", Chevron(false, kGold)},
                  {"glyph", Flat(8, 8, Color{0, 0, 0, 0})},
                  {"answer", Check(kGold)}}});

  Pictures timer;
  timer.emplace_back("time_panel", Panel(100, 20, rim, deep, deeper, 4));
  AddDigits(&timer, "time_no_%d.png", kWhite);
  timer.emplace_back("colon", [] {
    Canvas c(16, 56);
    c.Fill(Circle(8, 20, 3), kWhite);
    c.Fill(Circle(8, 38, 3), kWhite);
    return c;
  }());
  out.push_back({"climax_time.srd", std::move(timer)});

  Pictures pages;
  pages.emplace_back("page_panel", Panel(96, 16, rim, deep, deeper, 4));
  AddDigits(&pages, "act_no_%d.png", kGold);
  AddDigits(&pages, "no_%d.png", kWhite);
  pages.emplace_back("slash", [] {
    Canvas c(24, 56);
    c.Fill(Segment(18, 8, 6, 48, 2.5f), kWhite);
    return c;
  }());
  out.push_back({"climax_page.srd", std::move(pages)});

  out.push_back({"climax_koma_act.srd",
                 {{"act_panel", Panel(65, 70, rim, deep, deeper)},
                  {"piece_blank", PieceTile()},
                  {"lock_cover", Padlock()},
                  {"ok", Check(Color{0.55f, 0.95f, 0.60f, 1})}}});
  out.push_back({"climax_hukidasi.srd", {{"bubble", Panel(160, 30, kInk, kWhite, kPaper, 10)}}});
  out.push_back({"climax_hint.srd", {{"hint_panel", Panel(85, 35, rim, deep, deeper)}}});
  out.push_back({"climax_cursor.srd", {{"ring", Cursor(kWhite)}, {"ring_focus", Cursor(kGold)}, {"glyph", Flat(8, 8, Color{0, 0, 0, 0})}}});
  out.push_back({"climax_cutin_ok.srd", {{"band", Band(Color{0.10f, 0.40f, 0.25f, 0.9f}, Color{0.30f, 0.75f, 0.45f, 0.95f})}}});
  out.push_back({"climax_cutin_ng.srd", {{"band", Band(Color{0.40f, 0.08f, 0.08f, 0.9f}, Color{0.80f, 0.25f, 0.22f, 0.95f})}}});
  out.push_back({"climax_tama.srd", {{"bullet", Bullet(kGold)}, {"burst_ok", Burst(kGold)}, {"burst_ng", Burst(kRed)}}});
  out.push_back({"climax_status_ht5.srd", {{"heart_full", Heart(1.0f)}, {"heart_part", Heart(0.5f)}}});

  // The pages: panels, the hole's question mark, the pieces that fill the holes.
  for (int page = 0; page < 2; ++page) {
    Pictures list;
    for (int k = 0; k < 3; ++k) list.emplace_back("panel_" + std::to_string(k), PanelPicture(kPages[page][k]));
    list.emplace_back("hole", QuestionMark());
    for (int piece = 0; piece < 3; ++piece) list.emplace_back("piece_" + std::to_string(piece), Piece(piece));
    out.push_back({"climax_01_0" + std::to_string(page) + ".srd", list});
    out.push_back({"climax_anime_01_0" + std::to_string(page) + ".srd", std::move(list)});
  }
  out.push_back({"climax_anime_page.srd", {{"sheet", PageSheet()}}});

  out.push_back({"t_climax_start.srd", {{"band", Band(Color{0.30f, 0.12f, 0.30f, 0.9f}, Color{0.75f, 0.45f, 0.80f, 0.95f})}}});
  out.push_back({"t_climax_break.srd",
                 {{"band", Band(Color{0.45f, 0.30f, 0.08f, 0.9f}, Color{0.98f, 0.80f, 0.30f, 0.95f})},
                  {"hero_00.png", Hero(Color{0.25f, 0.18f, 0.12f, 1})},
                  {"hero_01.png", Hero(Color{0.70f, 0.72f, 0.80f, 1})}}});
  out.push_back({"t_minigame_crack.srd", {{"crack", Crack()}}});
  out.push_back({"t_minigame_break.srd", {{"band", Band(Color{0.10f, 0.10f, 0.14f, 0.9f}, Color{0.85f, 0.85f, 0.95f, 0.95f})}}});
  out.push_back({"t_timeup.srd", {{"band", Band(Color{0.35f, 0.05f, 0.10f, 0.9f}, Color{0.85f, 0.20f, 0.25f, 0.95f})}}});
  // The minigames' game-over screen.
  out.push_back({"t_gameover.srd", {{"band", Band(Color{0.20f, 0.02f, 0.05f, 0.9f}, Color{0.60f, 0.10f, 0.14f, 0.95f})}}});
  // The minigames' solved cut-in of the second hero.
  out.push_back({"t_kai_cutin_velmarn.srd", {{"band", Band(Color{0.08f, 0.22f, 0.40f, 0.9f}, Color{0.35f, 0.65f, 0.95f, 0.95f})}}});

  // The piece pictures: "koma_01_NN.srd" by piece, "koma_999.srd" the locked one.
  for (int piece = 0; piece < 4; ++piece) {
    char name[48];
    std::snprintf(name, sizeof(name), "climax_koma_01/koma_01_%02d.srd", piece);
    out.push_back({name, {{"koma", Piece(piece)}}});
  }
  out.push_back({"climax_koma_01/koma_999.srd", {{"koma", Padlock()}}});
  return out;
}

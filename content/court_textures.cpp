#include "court_textures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "sdf_canvas.h"
#include "student_roster.h"
#include "write_rgba_texture.h"
#include "writers/srd_texture_writer.h"
#include "writers/srd_writer.h"

namespace {

using sdf::Canvas;
using sdf::Color;

constexpr int kMaskWidth = 480, kMaskHeight = 272;

// The study's places in mask texels (the picture is drawn on the same grid).
struct Place {
  int left, top, right, bottom;
  uint8_t bytes[3];
};
constexpr Place kChest{30, 120, 130, 230, {0, 0, 255}};
constexpr Place kWindow{190, 30, 290, 110, {0, 145, 250}};
constexpr Place kDesk{330, 140, 450, 230, {5, 250, 3}};
constexpr Place kRug{180, 200, 300, 260, {0, 150, 240}};

bool Inside(const Place& p, float x, float y) { return x >= p.left && x < p.right && y >= p.top && y < p.bottom; }

bool WriteOne(const std::string& path, const char* name, const std::vector<uint8_t>& rgba, int w, int h) {
  SrdWriter writer;
  SrdTexture texture;
  std::string error;
  if (!BuildSrdTexture(name, rgba.data(), uint32_t(w), uint32_t(h), SrdTextureEncoding::kRgba8, false, &texture,
                       &error) ||
      !AddSrdTexture(&writer, texture, &error)) {
    std::fprintf(stderr, "make_flash_textures: %s: %s\n", name, error.c_str());
    return false;
  }
  return WriteSrdImages("make_flash_textures", writer, path);
}

// The mask, byte for byte: the places' colours on black.
std::vector<uint8_t> Mask() {
  std::vector<uint8_t> rgba(size_t(kMaskWidth) * kMaskHeight * 4, 0);
  for (int y = 0; y < kMaskHeight; ++y) {
    for (int x = 0; x < kMaskWidth; ++x) {
      uint8_t* t = &rgba[(size_t(y) * kMaskWidth + x) * 4];
      t[3] = 255;
      for (const Place* p : {&kChest, &kWindow, &kDesk, &kRug}) {
        if (Inside(*p, float(x), float(y))) std::copy(p->bytes, p->bytes + 3, t);
      }
    }
  }
  return rgba;
}

// The study: a wall and a floor, the window with sky, a chest, a desk, a rug.
Canvas Study() {
  Canvas c(kMaskWidth, kMaskHeight);
  c.Paint([](float, float y) {
    return y < 150 ? Color{0.55f, 0.47f, 0.38f, 1} : Color{0.38f, 0.27f, 0.18f, 1};
  });
  const auto box = [&](const Place& p, Color colour) {
    const float hw = (p.right - p.left) / 2.0f, hh = (p.bottom - p.top) / 2.0f;
    c.Fill(sdf::RoundBox(p.left + hw, p.top + hh, hw, hh, 4), colour);
  };
  box(kRug, Color{0.58f, 0.16f, 0.18f, 1});
  box(kWindow, Color{0.92f, 0.88f, 0.78f, 1});
  c.Fill(sdf::RoundBox(240, 70, 44, 34, 2), Color{0.45f, 0.70f, 0.92f, 1});
  c.Fill(sdf::Segment(240, 36, 240, 104, 2), Color{0.92f, 0.88f, 0.78f, 1});
  box(kChest, Color{0.45f, 0.30f, 0.14f, 1});
  c.Fill(sdf::Segment(34, 160, 126, 160, 2), Color{0.80f, 0.66f, 0.25f, 1});
  box(kDesk, Color{0.30f, 0.20f, 0.12f, 1});
  c.Fill(sdf::RoundBox(390, 150, 56, 8, 2), Color{0.52f, 0.36f, 0.20f, 1});
  return c;
}

Canvas Panel(int w, int h, Color fill, Color rim) {
  Canvas c(w, h);
  c.Fill(sdf::RoundBox(w / 2.0f, h / 2.0f, w / 2.0f - 1, h / 2.0f - 1, 8), rim);
  c.Fill(sdf::RoundBox(w / 2.0f, h / 2.0f, w / 2.0f - 5, h / 2.0f - 5, 6), fill);
  return c;
}

// A border alone, open in the middle: four bars along the edges.
Canvas Border(int w, int h, Color rim) {
  Canvas c(w, h);
  const float fw = float(w), fh = float(h);
  c.Fill(sdf::RoundBox(fw / 2, 3, fw / 2 - 1, 2, 1), rim);
  c.Fill(sdf::RoundBox(fw / 2, fh - 3, fw / 2 - 1, 2, 1), rim);
  c.Fill(sdf::RoundBox(3, fh / 2, 2, fh / 2 - 1, 1), rim);
  c.Fill(sdf::RoundBox(fw - 3, fh / 2, 2, fh / 2 - 1, 1), rim);
  return c;
}

// The aim: a ring with a dot; locked on a place it turns gold.
Canvas Aim(Color colour) {
  Canvas c(96, 96);
  c.Fill(sdf::Ring(48, 48, 36, 4), colour);
  c.Fill(sdf::Circle(48, 48, 5), colour);
  for (float a : {0.0f, 90.0f, 180.0f, 270.0f}) {
    const float r = a * 3.14159265f / 180.0f;
    c.Fill(sdf::Segment(48 + 24 * std::cos(r), 48 + 24 * std::sin(r), 48 + 46 * std::cos(r), 48 + 46 * std::sin(r), 2),
           colour);
  }
  return c;
}

// A student's own colour (cell order): the portrait's clothes, the tally's
// name tab and the stroke under the name.
Color Tone(int cell) {
  const float hue = cell / 16.0f;
  return Color{0.45f + 0.4f * std::fabs(std::sin(hue * 6.2832f)), 0.45f + 0.4f * std::fabs(std::cos(hue * 6.2832f)),
               0.55f + 0.3f * hue, 1};
}

// The students in the vote's cell order (their character numbers).
constexpr int kCellCharacters[16] = {15, 3, 14, 5, 7, 4, 0, 12, 6, 11, 8, 10, 2, 1, 9, 13};

// A student's face, W x H: clothes in the cell's colour, a face, and hair of
// the student's own colour and cut (short, long at the sides, or tied up),
// so that the sixteen tell apart at a glance.
Canvas StudentFace(int cell, int w, int h) {
  Canvas c(w, h);
  const int character = kCellCharacters[cell];
  const float u = w / 128.0f, v = h / 160.0f;
  const Color tone = Tone(cell);
  static const Color kHair[6] = {{0.20f, 0.13f, 0.08f, 1}, {0.85f, 0.70f, 0.35f, 1}, {0.10f, 0.10f, 0.12f, 1},
                                 {0.60f, 0.25f, 0.12f, 1}, {0.75f, 0.75f, 0.80f, 1}, {0.35f, 0.22f, 0.40f, 1}};
  const Color hair = kHair[(character * 5) % 6];
  const int cut = character % 3;
  const Color skin = sdf::Mix(Color{0.96f, 0.84f, 0.72f, 1}, Color{0.62f, 0.44f, 0.32f, 1}, float((character * 7) % 4) / 4.0f);
  if (cut == 1) c.Fill(sdf::RoundBox(64 * u, 84 * v, 46 * u, 44 * v, 20 * u), hair);  // long hair behind
  c.Fill(sdf::RoundBox(64 * u, 136 * v, 56 * u, 30 * v, 20 * u), tone);
  c.Fill(sdf::RoundBox(64 * u, 104 * v, 10 * u, 10 * v, 3 * u), skin);  // neck
  c.Fill(sdf::Circle(64 * u, 66 * v, 38 * std::min(u, v)), skin);
  c.Fill(sdf::RoundBox(64 * u, 38 * v, 38 * u, 14 * v, 12 * u), hair);  // fringe
  if (cut == 2) c.Fill(sdf::Circle(64 * u, 22 * v, 14 * std::min(u, v)), hair);  // tied up
  const Color ink{0.1f, 0.1f, 0.15f, 1};
  c.Fill(sdf::Circle(51 * u, 66 * v, 4.5f * std::min(u, v)), ink);
  c.Fill(sdf::Circle(77 * u, 66 * v, 4.5f * std::min(u, v)), ink);
  c.Fill(sdf::Segment(56 * u, 86 * v, 72 * u, 86 * v, 1.6f * std::min(u, v)), Color{0.55f, 0.25f, 0.25f, 1});
  return c;
}

// A cell of the vote's grid: the student's face over a plate with the name.
Canvas GridCell(int cell, Color plate, Color rim) {
  Canvas c(190, 190);
  c.Fill(sdf::RoundBox(95, 95, 93, 93, 12), rim);
  c.Fill(sdf::RoundBox(95, 95, 89, 89, 10), plate);
  const Canvas face = StudentFace(cell, 112, 140);
  const std::vector<uint8_t> rgba = face.Rgba8();
  for (int y = 0; y < face.height(); ++y) {
    for (int x = 0; x < face.width(); ++x) {
      const uint8_t* p = &rgba[(size_t(y) * face.width() + x) * 4];
      c.Blend(39 + x, 8 + y, Color{p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1}, p[3] / 255.0f);
    }
  }
  c.Fill(sdf::RoundBox(95, 166, 86, 17, 6), Color{0.04f, 0.06f, 0.11f, 0.9f});
  DrawNameText(&c, StudentName(kCellCharacters[cell]), 95, 166, 19, Color{0.97f, 0.94f, 0.86f, 1});
  return c;
}

// A tally row's tab: the student's name on a strip of the student's colour.
Canvas TallyTab(int cell) {
  Canvas c(180, 36);
  const Color tone = Tone(cell);
  c.Fill(sdf::RoundBox(90, 18, 89, 17, 8), Color{tone.r * 0.55f, tone.g * 0.55f, tone.b * 0.55f, 1});
  c.Fill(sdf::RoundBox(8, 18, 5, 14, 3), tone);
  DrawNameText(&c, StudentName(kCellCharacters[cell]), 96, 18, 19, Color{0.98f, 0.96f, 0.90f, 1});
  return c;
}

// The tally's heading band: a gold-rimmed band with a tally mark (four
// strokes and the fifth across them) at its left and its words in the middle.
Canvas Band(Color rim, Color fill) {
  Canvas c(880, 55);
  c.Fill(sdf::RoundBox(440, 27.5f, 439, 26.5f, 10), rim);
  c.Fill(sdf::RoundBox(440, 27.5f, 435, 22.5f, 8), fill);
  for (int i = 0; i < 4; ++i) c.Fill(sdf::Segment(30.0f + 9 * i, 14, 30.0f + 9 * i, 41, 1.6f), rim);
  c.Fill(sdf::Segment(24, 38, 64, 17, 1.6f), rim);
  c.Fill(sdf::Segment(90, 27.5f, 330, 27.5f, 1.0f), Color{rim.r, rim.g, rim.b, 0.5f});
  c.Fill(sdf::Segment(550, 27.5f, 790, 27.5f, 1.0f), Color{rim.r, rim.g, rim.b, 0.5f});
  DrawNameText(&c, "THE VOTES", 440, 27.5f, 28, Color{1.0f, 0.90f, 0.63f, 1});
  return c;
}

bool WriteContainer(const std::string& path, const std::vector<std::pair<const char*, Canvas>>& pictures) {
  SrdWriter writer;
  std::string error;
  for (const auto& [name, canvas] : pictures) {
    const std::vector<uint8_t> rgba = canvas.Rgba8();
    SrdTexture texture;
    if (!BuildSrdTexture(name, rgba.data(), uint32_t(canvas.width()), uint32_t(canvas.height()),
                         SrdTextureEncoding::kRgba8, false, &texture, &error) ||
        !AddSrdTexture(&writer, texture, &error)) {
      std::fprintf(stderr, "make_flash_textures: %s: %s\n", name, error.c_str());
      return false;
    }
  }
  return WriteSrdImages("make_flash_textures", writer, path);
}

}  // namespace

bool WriteCourtTextures(const std::string& out_dir) {
  const std::string dir = out_dir + "/court";
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (error) {
    std::fprintf(stderr, "make_flash_textures: cannot make %s\n", dir.c_str());
    return false;
  }
  const Canvas study = Study();
  const Color deep{0.06f, 0.09f, 0.16f, 0.92f}, rim{0.85f, 0.72f, 0.30f, 1};
  const Color plate{0.12f, 0.16f, 0.26f, 0.95f};
  bool ok = WriteOne(dir + "/bgd_001.srd", "bgd_001", study.Rgba8(), study.width(), study.height()) &&
            WriteOne(dir + "/spot_001_sel.srd", "spot_001_sel", Mask(), kMaskWidth, kMaskHeight);
  ok = ok && WriteContainer(out_dir + "/t_sub_spot_bg.srd", {{"frame", Panel(200, 120, deep, rim)},
                                                             {"picture", Study()}});
  ok = ok && WriteContainer(out_dir + "/t_sub_spot_cursor.srd",
                            {{"aim", Aim(Color{1, 1, 1, 1})}, {"aim_lock", Aim(Color{1.0f, 0.80f, 0.20f, 1})}});
  ok = ok && WriteContainer(out_dir + "/t_sub_mondai.srd", {{"panel", Panel(400, 80, deep, rim)}});
  // The title: the band first; the selection shows entries 15 and 17 and a chapter's 9-14 in its textures.
  std::vector<std::pair<const char*, Canvas>> title;
  static const char* const kTitleNames[18] = {"band", "t1", "t2", "t3", "t4", "t5", "t6", "t7", "t8",
                                              "t9", "t10", "t11", "t12", "t13", "t14", "t15", "t16", "t17"};
  for (const char* name : kTitleNames) title.emplace_back(name, Panel(400, 60, plate, rim));
  ok = ok && WriteContainer(out_dir + "/t_sub_title.srd", title);
  // Person selection: the marker over the chosen person, the name plate, the
  // arrows, the confirmation; the seat plate shows entry "seat" in texture 0
  // and "character id + 23" in texture 23, so it has 49 entries.
  ok = ok && WriteContainer(out_dir + "/t_sub_jinbutu_focus.srd", {{"marker", Aim(Color{1.0f, 0.80f, 0.20f, 1})}});
  ok = ok && WriteContainer(out_dir + "/t_sub_jinbutu_pl.srd", {{"plate", Panel(320, 60, plate, rim)}});
  ok = ok && WriteContainer(out_dir + "/t_sub_jinbutu_arrow.srd", {{"arrow", Panel(60, 60, deep, rim)}});
  ok = ok && WriteContainer(out_dir + "/t_sub_jinbutu_kettei.srd", {{"band", Panel(400, 60, plate, rim)}});
  std::vector<std::pair<std::string, Canvas>> seats;
  for (int entry = 0; entry < 49; ++entry) {
    char name[16];
    std::snprintf(name, sizeof(name), "s%02d", entry);
    seats.emplace_back(name, Panel(64, 64, entry < 16 ? deep : plate, rim));
  }
  std::vector<std::pair<const char*, Canvas>> seat_pictures;
  for (const auto& [name, canvas] : seats) seat_pictures.emplace_back(name.c_str(), canvas);
  ok = ok && WriteContainer(out_dir + "/t_sub_jinbutu_zaseki.srd", seat_pictures);
  // The vote's pages: a panel for each, the grid's cells, the cursor, the ticks.
  // The vote's title band and its button, each a panel and its words.
  ok = ok && WriteContainer(out_dir + "/t_tohyo_title.srd",
                            {{"panel", Panel(200, 100, deep, rim)},
                             {"words", NameText("VOTE FOR THE CULPRIT", 900, 70, 52, Color{1.0f, 0.90f, 0.63f, 1})}});
  ok = ok && WriteContainer(out_dir + "/t_tohyo_bt.srd",
                            {{"panel", Panel(200, 100, deep, rim)},
                             {"words", NameText("Decide: vote", 340, 50, 34, Color{1.0f, 0.96f, 0.88f, 1})}});
  for (const char* name : {"t_tohyo_start", "t_tohyo_timeup", "t_tosen_error"}) {
    ok = ok && WriteContainer(out_dir + "/" + name + ".srd", {{"panel", Panel(200, 100, deep, rim)}});
  }
  // The vote's clock: its panel, the digits 0-9 the screen gives its places, and the colon.
  std::vector<std::pair<std::string, Canvas>> clock;
  clock.emplace_back("panel", Panel(200, 100, deep, rim));
  clock.emplace_back("blank", Canvas(8, 8));
  Canvas colon(20, 56);
  colon.Fill(sdf::Circle(10, 18, 4.5f), Color{0.92f, 0.98f, 0.92f, 1});
  colon.Fill(sdf::Circle(10, 40, 4.5f), Color{0.92f, 0.98f, 0.92f, 1});
  clock.emplace_back("colon", colon);
  clock.emplace_back("caption", NameText("TIME LEFT", 320, 40, 28, Color{0.78f, 0.94f, 0.78f, 1}));
  for (int digit = 0; digit <= 9; ++digit) {
    char name[32];
    std::snprintf(name, sizeof(name), "t_tohyo_time_num_%03d.png", digit);
    clock.emplace_back(name, NameText(std::string(1, char('0' + digit)), 44, 64, 60, Color{0.92f, 0.98f, 0.92f, 1}));
  }
  std::vector<std::pair<const char*, Canvas>> clock_pictures;
  for (const auto& [name, canvas] : clock) clock_pictures.emplace_back(name.c_str(), canvas);
  ok = ok && WriteContainer(out_dir + "/t_tohyo_time.srd", clock_pictures);
  // The pages' frame is their border alone; each page's first player draws the backdrop under it.
  ok = ok && WriteContainer(out_dir + "/t_tohyo_frame.srd", {{"panel", Border(200, 100, rim)}});
  // The portrait's panel, its shade, the portrait's stand-in (texture 4, which
  // the screen replaces by the student's picture), the rim over its edge and a sheen.
  Canvas sheen(90, 112);
  sheen.Fill(sdf::RoundBox(30, 26, 20, 12, 10), Color{1, 1, 1, 0.07f});
  Canvas mask(90, 112);
  mask.Fill(sdf::RoundBox(45, 3, 44, 2, 1), rim);
  mask.Fill(sdf::RoundBox(45, 109, 44, 2, 1), rim);
  mask.Fill(sdf::RoundBox(3, 56, 2, 55, 1), rim);
  mask.Fill(sdf::RoundBox(87, 56, 2, 55, 1), rim);
  ok = ok && WriteContainer(out_dir + "/t_tohyo_chara_img.srd",
                            {{"panel", Panel(200, 100, deep, rim)},
                             {"shadow", Panel(90, 112, Color{0, 0, 0, 0.55f}, Color{0, 0, 0, 0.3f})},
                             {"mask", mask},
                             {"sheen", sheen},
                             {"portrait", Panel(90, 112, plate, plate)}});
  // The grid: the page, then each cell's face and name ("cell_00" to "cell_15").
  std::vector<std::pair<std::string, Canvas>> grid;
  grid.emplace_back("cell", Panel(100, 100, plate, rim));
  grid.emplace_back("dead", Panel(100, 100, Color{0.3f, 0.05f, 0.05f, 0.8f}, rim));
  grid.emplace_back("page", Panel(200, 100, deep, rim));
  for (int cell = 0; cell < 16; ++cell) {
    char name[16];
    std::snprintf(name, sizeof(name), "cell_%02d", cell);
    grid.emplace_back(name, GridCell(cell, plate, rim));
  }
  std::vector<std::pair<const char*, Canvas>> grid_pictures;
  for (const auto& [name, canvas] : grid) grid_pictures.emplace_back(name.c_str(), canvas);
  ok = ok && WriteContainer(out_dir + "/t_tohyo_chara.srd", grid_pictures);
  ok = ok && WriteContainer(out_dir + "/t_tohyo_cursor.srd", {{"cursor", Aim(Color{1.0f, 0.80f, 0.20f, 1})}});
  // The tally's page: the heading band with its tally mark and the board; the
  // bars' ticks (pale, and gold for the chosen student's bar), their strip,
  // the white swatch (unused; the screen's texture list keeps its place) and
  // each row's name tab.
  ok = ok && WriteContainer(out_dir + "/t_tosen_bg.srd", {{"band", Band(rim, deep)}, {"board", Panel(220, 206, plate, rim)},
                                                          {"page", Panel(200, 100, deep, rim)}});
  ok = ok && WriteContainer(out_dir + "/t_tosen_memori.srd",
                            {{"tick", Panel(36, 36, Color{0.86f, 0.88f, 0.94f, 1}, Color{0.55f, 0.60f, 0.72f, 1})},
                             {"t_tosen_memori_001.png", Panel(36, 36, Color{1.0f, 0.84f, 0.30f, 1}, rim)},
                             {"strip", Panel(210, 44, Color{0.04f, 0.06f, 0.11f, 0.9f}, Color{0.20f, 0.26f, 0.40f, 1})},
                             {"swatch", Panel(56, 36, Color{1, 1, 1, 1}, Color{0.85f, 0.85f, 0.85f, 1})},
                             {"band", Band(rim, deep)},
                             {"board", Panel(220, 206, plate, rim)},
                             {"row_00", TallyTab(0)}, {"row_01", TallyTab(1)}, {"row_02", TallyTab(2)},
                             {"row_03", TallyTab(3)}, {"row_04", TallyTab(4)}, {"row_05", TallyTab(5)},
                             {"row_06", TallyTab(6)}, {"row_07", TallyTab(7)}, {"row_08", TallyTab(8)},
                             {"row_09", TallyTab(9)}, {"row_10", TallyTab(10)}, {"row_11", TallyTab(11)},
                             {"row_12", TallyTab(12)}, {"row_13", TallyTab(13)}, {"row_14", TallyTab(14)},
                             {"row_15", TallyTab(15)}});
  // The name plates of the vote and the tally: each student's name, its
  // first line the whole name over a stroke of the student's colour, its
  // second the family name alone (a line the English pages hide).
  std::vector<std::pair<std::string, Canvas>> names;
  names.emplace_back("panel", Panel(220, 60, deep, rim));
  names.emplace_back("blank", Canvas(8, 8));
  for (int cell = 0; cell < 16; ++cell) {
    const std::string full = StudentName(kCellCharacters[cell]);
    for (int line = 1; line <= 2; ++line) {
      char name[48];
      std::snprintf(name, sizeof(name), "t_tohyo_name_tx_%03d_%d_US.png", cell, line);
      Canvas picture = line == 1 ? NameText(full, 400, 48, 34, Color{0.98f, 0.95f, 0.88f, 1})
                                 : NameText(full.substr(full.find(' ') + 1), 320, 28, 20, Color{0.85f, 0.85f, 0.90f, 1});
      if (line == 1) picture.Fill(sdf::Segment(60, 45, 340, 45, 1.5f), Tone(cell));
      names.emplace_back(name, std::move(picture));
    }
  }
  std::vector<std::pair<const char*, Canvas>> name_pictures;
  for (const auto& [name, canvas] : names) name_pictures.emplace_back(name.c_str(), canvas);
  ok = ok && WriteContainer(out_dir + "/t_tosen_name.srd", name_pictures);
  ok = ok && WriteContainer(out_dir + "/t_tohyo_name.srd", name_pictures);
  // The sixteen students' portraits for the vote (cell order): the faces of the grid's cells.
  for (int cell = 0; cell < 16 && ok; ++cell) {
    const Canvas portrait = StudentFace(cell, 128, 160);
    char name[32];
    std::snprintf(name, sizeof(name), "chara_img_%03d", cell);
    ok = WriteOne(dir + "/" + name + ".srd", name, portrait.Rgba8(), portrait.width(), portrait.height());
  }
  return ok;
}

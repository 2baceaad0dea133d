// Draws the sample game's pad-icon pictures and writes them as one resource
// container, "pad_texture.srd" (+ ".srdv"): four sets of 40 pictures, one
// texture item each ("pad_000" to "pad_159", in that order), set 0 for a
// pad with shape buttons, set 1 for a pad with letter buttons, sets 2 and 3
// for the two pad-help types of the settings. Picture n of a set shows button
// n of the icon table (face buttons, shoulders, sticks with their directions,
// the direction pad, ...): 128x64 for the stick and wide icons, 64x64 else.
//
// Usage: make_pad_texture FONT.ttf OUT.srd
// Shapes are drawn from signed distances (one texel of antialiasing), the
// letters with FreeType.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "ft_letters.h"
#include "sdf_canvas.h"
#include "writers/srd_texture_writer.h"
#include "writers/srd_writer.h"

namespace {

using sdf::Canvas;
using sdf::Circle;
using sdf::Color;
using sdf::Letters;
using sdf::Ring;
using sdf::RoundBox;
using sdf::Segment;

// A triangle pointing along (dx, dy) from its centre: tip at centre + size * direction.
auto Arrowhead(float cx, float cy, float dx, float dy, float size) {
  const float px[3] = {cx + dx * size, cx - dx * size * 0.6f + dy * size * 0.9f, cx - dx * size * 0.6f - dy * size * 0.9f};
  const float py[3] = {cy + dy * size, cy - dy * size * 0.6f - dx * size * 0.9f, cy - dy * size * 0.6f + dx * size * 0.9f};
  const float gx = (px[0] + px[1] + px[2]) / 3, gy = (py[0] + py[1] + py[2]) / 3;
  return [=](float x, float y) {
    // The largest distance beyond an edge, each edge's normal turned away from the centroid.
    float d = -1e9f;
    for (int i = 0; i < 3; ++i) {
      const int j = (i + 1) % 3;
      float nx = py[j] - py[i], ny = px[i] - px[j];
      const float length = std::hypot(nx, ny);
      nx /= length, ny /= length;
      if ((gx - px[i]) * nx + (gy - py[i]) * ny > 0) nx = -nx, ny = -ny;
      d = std::max(d, (x - px[i]) * nx + (y - py[i]) * ny);
    }
    return d;
  };
}

struct Theme {
  Color plate, plate_edge, ink;
  Color face[4];                  // circle, square, triangle, cross buttons
  const char* face_letters[4];    // null: the shapes themselves
  const char* shoulders[6];       // L1 L2 L3 R1 R2 R3
  const char* wide[2];            // the two wide option buttons
  bool keycaps;                   // square keys instead of round buttons
};

const Theme kThemes[4] = {
    {{0.10f, 0.12f, 0.20f, 1}, {0.55f, 0.60f, 0.75f, 1}, {0.95f, 0.95f, 1.0f, 1},
     {{0.95f, 0.35f, 0.40f, 1}, {0.95f, 0.55f, 0.85f, 1}, {0.30f, 0.85f, 0.70f, 1}, {0.45f, 0.65f, 1.0f, 1}},
     {nullptr, nullptr, nullptr, nullptr}, {"L1", "L2", "L3", "R1", "R2", "R3"}, {"SHR", "OPT"}, false},
    {{0.16f, 0.16f, 0.16f, 1}, {0.70f, 0.70f, 0.70f, 1}, {1, 1, 1, 1},
     {{0.85f, 0.20f, 0.20f, 1}, {0.20f, 0.45f, 0.90f, 1}, {0.90f, 0.75f, 0.10f, 1}, {0.25f, 0.70f, 0.25f, 1}},
     {"B", "X", "Y", "A"}, {"LB", "LT", "LS", "RB", "RT", "RS"}, {"VIEW", "MENU"}, false},
    {{0.88f, 0.88f, 0.86f, 1}, {0.35f, 0.35f, 0.35f, 1}, {0.10f, 0.10f, 0.10f, 1},
     {{0.10f, 0.10f, 0.10f, 1}, {0.10f, 0.10f, 0.10f, 1}, {0.10f, 0.10f, 0.10f, 1}, {0.10f, 0.10f, 0.10f, 1}},
     {"Esc", "Q", "E", "Ent"}, {"1", "2", "3", "8", "9", "0"}, {"Tab", "F1"}, true},
    {{0.15f, 0.35f, 0.60f, 1}, {0.85f, 0.92f, 1.0f, 1}, {1, 1, 1, 1},
     {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}},
     {"2", "3", "4", "1"}, {"5", "7", "11", "6", "8", "12"}, {"9", "10"}, false},
};

// Directions: x, y of a unit step (y down).
constexpr float kDirections[4][2] = {{0, -1}, {0, 1}, {1, 0}, {-1, 0}};  // up, down, right, left

void Plate(Canvas* c, const Theme& t, float cx, float cy, float hw, float hh, bool round) {
  if (round && !t.keycaps) {
    const float r = std::min(hw, hh);
    c->Fill(Circle(cx, cy, r), t.plate_edge);
    c->Fill(Circle(cx, cy, r - 2.5f), t.plate);
  } else {
    c->Fill(RoundBox(cx, cy, hw, hh, t.keycaps ? 6.0f : 12.0f), t.plate_edge);
    c->Fill(RoundBox(cx, cy, hw - 2.5f, hh - 2.5f, t.keycaps ? 4.0f : 10.0f), t.plate);
  }
}

void FaceButton(Canvas* c, Letters* l, const Theme& t, int which) {
  Plate(c, t, 32, 32, 29, 29, true);
  const Color ink = t.face[which];
  if (t.face_letters[which] != nullptr) {
    const std::string text = t.face_letters[which];
    l->Draw(c, text, 32, 32, text.size() > 2 ? 20 : 32, ink);
    return;
  }
  switch (which) {
    case 0: c->Fill(Ring(32, 32, 13, 3), ink); break;
    case 1: c->Fill([](float x, float y) { return std::fabs(RoundBox(32, 32, 12, 12, 1)(x, y) + 3) - 3; }, ink); break;
    case 2:
      for (int i = 0; i < 3; ++i) {
        const float a = -1.5708f + i * 2.0944f, b = a + 2.0944f;
        c->Fill(Segment(32 + 15 * std::cos(a), 34 + 15 * std::sin(a), 32 + 15 * std::cos(b), 34 + 15 * std::sin(b), 3), ink);
      }
      break;
    default:
      c->Fill(Segment(21, 21, 43, 43, 3.5f), ink);
      c->Fill(Segment(43, 21, 21, 43, 3.5f), ink);
  }
}

// A stick at (cx, 32) with its letter.
void Stick(Canvas* c, Letters* l, const Theme& t, float cx, const char* letter) {
  Plate(c, t, cx, 32, 28, 28, true);
  c->Fill(Ring(cx, 32, 18, 2), t.plate_edge);
  l->Draw(c, letter, cx, 32, 26, t.ink);
}

void Arrow(Canvas* c, Color ink, float cx, float cy, int direction, float length) {
  const float dx = kDirections[direction][0], dy = kDirections[direction][1];
  c->Fill(Segment(cx - dx * length / 2, cy - dy * length / 2, cx + dx * (length / 2 - 6), cy + dy * (length / 2 - 6), 3),
          ink);
  c->Fill(Arrowhead(cx + dx * (length / 2 - 6), cy + dy * (length / 2 - 6), dx, dy, 9), ink);
}

void DirectionPad(Canvas* c, const Theme& t, const bool lit[4]) {
  c->Fill(RoundBox(32, 32, 28, 9, 3), t.plate_edge);
  c->Fill(RoundBox(32, 32, 9, 28, 3), t.plate_edge);
  c->Fill(RoundBox(32, 32, 26, 7, 2), t.plate);
  c->Fill(RoundBox(32, 32, 7, 26, 2), t.plate);
  for (int d = 0; d < 4; ++d) {
    if (!lit[d]) continue;
    const float dx = kDirections[d][0], dy = kDirections[d][1];
    c->Fill(Arrowhead(32 + dx * 17, 32 + dy * 17, dx, dy, 6), t.ink);
  }
}

Canvas Draw(int picture, const Theme& t, Letters* l) {
  const bool wide = picture == 0 || picture == 1 || (picture >= 12 && picture <= 19) || picture == 27 ||
                    (picture >= 31 && picture <= 38);
  Canvas c(wide ? 128 : 64, 64);
  if (picture <= 1) {
    Plate(&c, t, 64, 32, 60, 22, false);
    const std::string text = t.wide[picture];
    l->Draw(&c, text, picture == 0 ? 72 : 56, 32, text.size() > 3 ? 18 : 22, t.ink);
    Arrow(&c, t.ink, picture == 0 ? 18 : 110, 32, picture == 0 ? 3 : 2, 22);
  } else if (picture <= 5) {
    FaceButton(&c, l, t, picture - 2);
  } else if (picture <= 11) {
    Plate(&c, t, 32, 32, 29, 20, false);
    const std::string text = t.shoulders[picture - 6];
    l->Draw(&c, text, 32, 32, text.size() > 2 ? 18 : 24, t.ink);
  } else if (picture <= 19) {
    const int n = picture - 12;
    Stick(&c, l, t, 32, n < 4 ? "L" : "R");
    Arrow(&c, t.ink, 96, 32, n % 4, 44);
  } else if (picture <= 23) {
    bool lit[4] = {false, false, false, false};
    lit[picture - 20] = true;
    DirectionPad(&c, t, lit);
  } else if (picture <= 25) {
    Plate(&c, t, 32, 32, 29, 29, true);
    c.Fill(Circle(32, 32, 16), t.plate_edge);
    l->Draw(&c, picture == 24 ? "L" : "R", 32, 32, 24, t.plate);
  } else if (picture == 26) {
    Plate(&c, t, 32, 32, 29, 29, true);
    l->Draw(&c, "?", 32, 32, 30, t.ink);
  } else if (picture == 27) {
    Plate(&c, t, 32, 32, 20, 28, false);
    c.Fill(Segment(32, 10, 32, 26, 2), t.plate_edge);
    Arrow(&c, t.ink, 96, 20, 0, 30);
    Arrow(&c, t.ink, 96, 44, 1, 30);
  } else if (picture <= 30) {
    const bool lit[3][4] = {{false, false, true, true}, {true, true, false, false}, {true, true, true, true}};
    DirectionPad(&c, t, lit[picture - 28]);
  } else if (picture <= 34) {
    const int n = picture - 31;
    Stick(&c, l, t, 32, n < 2 ? "L" : "R");
    if (n % 2 == 0) {
      Arrow(&c, t.ink, 80, 32, 3, 28);
      Arrow(&c, t.ink, 108, 32, 2, 28);
    } else {
      Arrow(&c, t.ink, 96, 18, 0, 28);
      Arrow(&c, t.ink, 96, 46, 1, 28);
    }
  } else if (picture <= 38) {
    const int n = picture - 35;
    Stick(&c, l, t, 32, n < 2 ? "L" : "R");
    // A three-quarter turn with its head: clockwise for "→", counter-clockwise for "←".
    const bool clockwise = n % 2 == 0;
    c.Fill([](float x, float y) { return x > 96 && y < 34 ? 1.0f : std::fabs(std::hypot(x - 96, y - 34) - 17) - 3; },
           t.ink);
    c.Fill(Arrowhead(clockwise ? 96 : 113, clockwise ? 17 : 34, clockwise ? 1.0f : 0.0f, clockwise ? 0.0f : -1.0f, 8),
           t.ink);
  } else {
    Plate(&c, t, 32, 32, 29, 20, false);
    l->Draw(&c, "JMP", 32, 32, 17, t.ink);
  }
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_pad_texture FONT.ttf OUT.srd\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<uint8_t> font((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Letters letters;
  if (font.empty() || !letters.Open(font)) {
    std::fprintf(stderr, "make_pad_texture: %s: not a font FreeType reads\n", argv[1]);
    return 1;
  }
  SrdWriter writer;
  std::string error;
  for (int set = 0; set < 4; ++set) {
    for (int picture = 0; picture < 40; ++picture) {
      const Canvas canvas = Draw(picture, kThemes[set], &letters);
      char name[16];
      std::snprintf(name, sizeof(name), "pad_%03d", set * 40 + picture);
      const std::vector<uint8_t> rgba = canvas.Rgba8();
      SrdTexture texture;
      if (!BuildSrdTexture(name, rgba.data(), uint32_t(canvas.width()), uint32_t(canvas.height()),
                           SrdTextureEncoding::kBc3, false, &texture, &error) ||
          !AddSrdTexture(&writer, texture, &error)) {
        std::fprintf(stderr, "make_pad_texture: %s: %s\n", name, error.c_str());
        return 1;
      }
    }
  }
  SrdImages images;
  if (!writer.Finish(&images, &error)) {
    std::fprintf(stderr, "make_pad_texture: %s\n", error.c_str());
    return 1;
  }
  const std::string out = argv[2];
  std::ofstream srd(out, std::ios::binary), srdv(out + "v", std::ios::binary);
  srd.write(reinterpret_cast<const char*>(images.srd.data()), std::streamsize(images.srd.size()));
  srdv.write(reinterpret_cast<const char*>(images.srdv.data()), std::streamsize(images.srdv.size()));
  if (!srd || !srdv) {
    std::fprintf(stderr, "make_pad_texture: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}

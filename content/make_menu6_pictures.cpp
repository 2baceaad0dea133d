// Draws the pictures of chapter 6's special menu: one texture container,
// OUT.srd (+ ".srdv"), which every one of the menu's fourteen packages
// (content/chapter6/adv_6_m_*.txt) lists in the same order: the panels'
// plates and frames, the cursor's bar, the scroll bar, and every caption as a
// picture in light letters (a flash drawn in 3D turns its pictures with the
// menu's transform; its text fields would not follow it). The title list
// finds its eight titles by name ("title_01_US.png" to "title_08_US.png").
//
// Usage: make_menu6_pictures FONT.ttf OUT.srd
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ft_letters.h"
#include "sdf_canvas.h"
#include "writers/srd_texture_writer.h"
#include "writers/srd_writer.h"

namespace {

using sdf::Canvas;
using sdf::Color;
using sdf::Letters;
using sdf::Mix;
using sdf::RoundBox;

const Color kInk{0.93f, 0.97f, 1.0f, 1};
const Color kRim{0.55f, 0.85f, 0.98f, 1};
const Color kGlass{0.07f, 0.12f, 0.18f, 0.92f};

struct Picture {
  std::string name;
  Canvas canvas;
};

// A plate of dark glass with a light rim, w x h texels.
Canvas Plate(int w, int h) {
  Canvas c(w, h);
  const float hw = w / 2.0f, hh = h / 2.0f;
  c.Fill(RoundBox(hw, hh, hw - 1, hh - 1, 10), kRim);
  c.Fill(RoundBox(hw, hh, hw - 4, hh - 4, 8), [=](float, float y) {
    return Mix(Color{0.10f, 0.17f, 0.24f, 0.94f}, kGlass, y / float(h));
  });
  return c;
}

// A frame: a light border, clear inside.
Canvas Frame(int w, int h) {
  Canvas c(w, h);
  const float hw = w / 2.0f, hh = h / 2.0f;
  c.Fill([=](float x, float y) { return std::fabs(RoundBox(hw, hh, hw - 3, hh - 3, 12)(x, y)) - 2.0f; },
         Color{0.65f, 0.90f, 1.0f, 0.9f});
  return c;
}

Canvas Bar(int w, int h, Color color) {
  Canvas c(w, h);
  c.Fill(RoundBox(w / 2.0f, h / 2.0f, w / 2.0f - 1, h / 2.0f - 1, h / 2.0f - 2), [=](float x, float) {
    return Mix(color, Color{color.r, color.g, color.b, color.a * 0.35f}, x / float(w));
  });
  return c;
}

// A line that fades to both ends.
Canvas Glow(int w, int h) {
  Canvas c(w, h);
  c.Paint([=](float x, float) {
    const float t = 1.0f - std::fabs(x - w / 2.0f) / (w / 2.0f);
    return Color{kRim.r, kRim.g, kRim.b, std::clamp(t * 1.5f, 0.0f, 1.0f) * 0.9f};
  });
  return c;
}

// Letters centred on a clear picture of w x h, with a soft dark edge.
Canvas Caption(Letters* letters, const std::string& text, int w, int h, int size, Color ink = kInk) {
  Canvas c(w, h);
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx)
      letters->Draw(&c, text, w / 2.0f + dx, h / 2.0f + dy, size, Color{0.0f, 0.03f, 0.08f, 0.3f});
  letters->Draw(&c, text, w / 2.0f, h / 2.0f, size, ink);
  return c;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_menu6_pictures FONT.ttf OUT.srd\n");
    return 2;
  }
  std::ifstream font_file(argv[1], std::ios::binary);
  const std::vector<uint8_t> font((std::istreambuf_iterator<char>(font_file)), std::istreambuf_iterator<char>());
  Letters letters;
  if (font.empty() || !letters.Open(font)) {
    std::fprintf(stderr, "make_menu6_pictures: %s: not a font FreeType reads\n", argv[1]);
    return 1;
  }
  static const char* const kTitles[8] = {"01  The Glass Quay",     "02  The Lantern Night", "03  The Tide Bell",
                                         "04  The Silent Kettle",  "05  The Broken Lantern", "06  The Archive Door",
                                         "07  The Last Record",    "08  The Open Vault"};
  std::vector<Picture> pictures;
  // The order is the packages' texture list (content/chapter6/README.md).
  pictures.push_back({"menu_panel", Plate(380, 260)});
  pictures.push_back({"menu_frame", Frame(400, 280)});
  pictures.push_back({"sub_panel", Plate(300, 150)});
  pictures.push_back({"row_hot", Bar(320, 36, Color{0.95f, 0.45f, 0.55f, 0.9f})});
  pictures.push_back({"scroll_track", Bar(12, 200, Color{0.30f, 0.45f, 0.55f, 0.7f})});
  pictures.push_back({"scroll_thumb", Bar(16, 40, kRim)});
  pictures.push_back({"glow", Glow(256, 8)});
  pictures.push_back({"cap_intro", Caption(&letters, "CHAPTER 6  -  THE ARCHIVE", 640, 80, 44)});
  pictures.push_back({"cap_loading", Caption(&letters, "NOW LOADING", 480, 64, 40)});
  pictures.push_back({"cap_wait", Caption(&letters, "The archive wakes", 480, 64, 34)});
  pictures.push_back({"cap_subtitle", Caption(&letters, "Gathering the last records...", 600, 56, 30)});
  for (int i = 0; i < 8; ++i) {
    char name[32];
    std::snprintf(name, sizeof(name), "title_%02d_US.png", i + 1);
    pictures.push_back({name, Caption(&letters, kTitles[i], 600, 56, 34)});
  }
  static const char* const kMenu4[4] = {"Go on", "Read the records", "Hear the voices", "Look at the map"};
  static const char* const kMenu3[3] = {"Open the vault", "Look once more", "Wait a while"};
  for (int i = 0; i < 4; ++i) pictures.push_back({"menu4_" + std::to_string(i), Caption(&letters, kMenu4[i], 600, 56, 34)});
  for (int i = 0; i < 3; ++i) pictures.push_back({"menu3_" + std::to_string(i), Caption(&letters, kMenu3[i], 600, 56, 34)});
  pictures.push_back({"cap_auto", Caption(&letters, "The archive remembers every word.", 680, 64, 34)});
  pictures.push_back({"cap_question", Caption(&letters, "Open the last door?", 600, 64, 40)});
  pictures.push_back({"cap_yes", Caption(&letters, "YES", 200, 56, 36)});
  pictures.push_back({"cap_no", Caption(&letters, "NO", 200, 56, 36)});
  pictures.push_back({"cap_final", Caption(&letters, "THE ARCHIVE IS OPEN", 640, 80, 48)});
  static const char* const kAnimations[7] = {"SEARCHING", "RECORD 01", "RECORD 02", "RECORD 03",
                                             "RECORD 04", "RECORD 05", "COMPLETE"};
  for (int i = 0; i < 7; ++i) {
    char name[32];
    std::snprintf(name, sizeof(name), "anim_%d", i + 1);
    pictures.push_back({name, Caption(&letters, kAnimations[i], 480, 72, 44, kRim)});
  }
  pictures.push_back({"sub_loading", Caption(&letters, "LOADING", 400, 64, 40, kRim)});

  SrdWriter writer;
  std::string error;
  for (const Picture& picture : pictures) {
    const std::vector<uint8_t> rgba = picture.canvas.Rgba8();
    SrdTexture texture;
    if (!BuildSrdTexture(picture.name, rgba.data(), uint32_t(picture.canvas.width()), uint32_t(picture.canvas.height()),
                         SrdTextureEncoding::kRgba8, false, &texture, &error) ||
        !AddSrdTexture(&writer, texture, &error)) {
      std::fprintf(stderr, "make_menu6_pictures: %s: %s\n", picture.name.c_str(), error.c_str());
      return 1;
    }
  }
  SrdImages images;
  if (!writer.Finish(&images, &error)) {
    std::fprintf(stderr, "make_menu6_pictures: %s: %s\n", argv[2], error.c_str());
    return 1;
  }
  const std::string out = argv[2];
  if (!WriteFile(out, images.srd) || !WriteFile(out + "v", images.srdv)) {
    std::fprintf(stderr, "make_menu6_pictures: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}

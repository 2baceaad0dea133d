// Draws the name plate's name pictures: for each "id<TAB>name" line of a
// list, OUT_DIR/chara_name_<id>/texture.srd (+ ".srdv"), one 288 x 56
// picture of the name in light letters with a soft dark edge (an empty name
// gives a clear picture). The build packs each folder as
// chara_name_<id>.ktc and those into the language's name-picture package.
// With "icons", OUT_DIR/chara_ico_<id>/texture.srd instead: the trial
// conversation window's face icon of each named speaker, 144 x 144, a
// round badge of the speaker's own colour with the name's first letter.
// With "plates", the trial conversation window's name plates: the name on
// its own tab, 300 x 60; nobody (an empty name) has no plate, so a narrated
// line shows none.
//
// Usage: make_name_pictures FONT.ttf LIST.tsv OUT_DIR [icons|plates]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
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

constexpr int kWidth = 288;
constexpr int kHeight = 56;
constexpr int kIcon = 144;
constexpr int kPlateWidth = 300;
constexpr int kPlateHeight = 60;

Canvas NamePicture(const std::string& name, Letters* letters) {
  Canvas c(kWidth, kHeight);
  if (name.empty()) return c;
  // The edge first, the letters over it.
  for (int dy = -2; dy <= 2; ++dy) {
    for (int dx = -2; dx <= 2; ++dx) {
      letters->Draw(&c, name, kWidth / 2.0f + dx, kHeight / 2.0f + dy, 34, Color{0.05f, 0.04f, 0.08f, 0.35f});
    }
  }
  letters->Draw(&c, name, kWidth / 2.0f, kHeight / 2.0f, 34, Color{0.98f, 0.95f, 0.88f, 1});
  return c;
}

// The name on the trial frame's tab: a rounded plate with a pale rim, deep
// blue, darker at its foot.
Canvas PlatePicture(const std::string& name, Letters* letters) {
  Canvas c(kPlateWidth, kPlateHeight);
  const float w = kPlateWidth, h = kPlateHeight;
  const Color top{0.16f, 0.30f, 0.42f, 0.95f}, bottom{0.06f, 0.14f, 0.22f, 0.95f};
  c.Fill(sdf::RoundBox(w / 2, h / 2, w / 2 - 1, h / 2 - 1, 14), Color{0.55f, 0.78f, 0.86f, 0.9f});
  c.Fill(sdf::RoundBox(w / 2, h / 2, w / 2 - 4, h / 2 - 4, 12), [=](float, float y) { return sdf::Mix(top, bottom, y / h); });
  for (int dy = -2; dy <= 2; ++dy) {
    for (int dx = -2; dx <= 2; ++dx) {
      letters->Draw(&c, name, w / 2 + dx, h / 2 + dy, 34, Color{0.05f, 0.04f, 0.08f, 0.35f});
    }
  }
  letters->Draw(&c, name, w / 2, h / 2, 34, Color{0.98f, 0.95f, 0.88f, 1});
  return c;
}

// A colour of the speaker's own, from the id (the same id, the same colour).
Color IconColor(int id) {
  static const Color kColors[] = {{0.20f, 0.42f, 0.62f, 1}, {0.55f, 0.26f, 0.48f, 1}, {0.24f, 0.52f, 0.36f, 1},
                                  {0.62f, 0.42f, 0.18f, 1}, {0.46f, 0.22f, 0.22f, 1}, {0.30f, 0.30f, 0.56f, 1}};
  return kColors[id % 6];
}

Canvas IconPicture(int id, const std::string& name, Letters* letters) {
  Canvas c(kIcon, kIcon);
  const float mid = kIcon / 2.0f;
  const Color own = IconColor(id);
  c.Fill(sdf::Circle(mid, mid, mid - 2), Color{0.86f, 0.90f, 0.94f, 1});
  c.Fill(sdf::Circle(mid, mid, mid - 7), [=](float, float y) {
    return sdf::Mix(own, Color{own.r * 0.45f, own.g * 0.45f, own.b * 0.45f, 1}, y / float(kIcon));
  });
  letters->Draw(&c, name.substr(0, 1), mid, mid + 4, 80, Color{0.98f, 0.96f, 0.90f, 1});
  return c;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(out);
}

bool WritePicture(const std::string& folder, const Canvas& canvas) {
  const int width = canvas.width(), height = canvas.height();
  SrdWriter writer;
  SrdTexture texture;
  std::string error;
  const std::vector<uint8_t> rgba = canvas.Rgba8();
  SrdImages images;
  if (!BuildSrdTexture("name", rgba.data(), width, height, SrdTextureEncoding::kRgba8, false, &texture, &error) ||
      !AddSrdTexture(&writer, texture, &error) || !writer.Finish(&images, &error)) {
    std::fprintf(stderr, "make_name_pictures: %s: %s\n", folder.c_str(), error.c_str());
    return false;
  }
  std::filesystem::create_directories(folder);
  return WriteFile(folder + "/texture.srd", images.srd) && WriteFile(folder + "/texture.srdv", images.srdv);
}

}  // namespace

int main(int argc, char** argv) {
  const bool icons = argc == 5 && std::string(argv[4]) == "icons";
  const bool plates = argc == 5 && std::string(argv[4]) == "plates";
  if (argc != 4 && !icons && !plates) {
    std::fprintf(stderr, "usage: make_name_pictures FONT.ttf LIST.tsv OUT_DIR [icons|plates]\n");
    return 2;
  }
  std::ifstream font_file(argv[1], std::ios::binary);
  const std::vector<uint8_t> font((std::istreambuf_iterator<char>(font_file)), std::istreambuf_iterator<char>());
  Letters letters;
  if (font.empty() || !letters.Open(font)) {
    std::fprintf(stderr, "make_name_pictures: %s: not a font FreeType reads\n", argv[1]);
    return 1;
  }
  std::ifstream list(argv[2]);
  if (!list) {
    std::fprintf(stderr, "make_name_pictures: cannot read %s\n", argv[2]);
    return 1;
  }
  std::string line;
  while (std::getline(list, line)) {
    if (line.empty() || line[0] == '#') continue;
    const size_t tab = line.find('\t');
    const std::string id = line.substr(0, tab);
    const std::string name = tab == std::string::npos ? "" : line.substr(tab + 1);
    char folder[64];
    const int number = std::atoi(id.c_str());
    if (icons) {
      // Nobody has no face.
      if (name.empty()) continue;
      std::snprintf(folder, sizeof(folder), "chara_ico_%03d", number);
      if (!WritePicture(std::string(argv[3]) + "/" + folder, IconPicture(number, name, &letters))) return 1;
      continue;
    }
    std::snprintf(folder, sizeof(folder), "chara_name_%03d", number);
    if (plates) {
      if (name.empty()) continue;  // nobody: no plate
      if (!WritePicture(std::string(argv[3]) + "/" + folder, PlatePicture(name, &letters))) return 1;
      continue;
    }
    if (!WritePicture(std::string(argv[3]) + "/" + folder, NamePicture(name, &letters))) return 1;
  }
  return 0;
}

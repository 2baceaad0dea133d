// Draws the name plate's name pictures: for each "id<TAB>name" line of a
// list, OUT_DIR/chara_name_<id>/texture.srd (+ ".srdv"), one 288 x 56
// picture of the name in light letters with a soft dark edge (an empty name
// gives a clear picture). The build packs each folder as
// chara_name_<id>.ktc and those into the language's name-picture package.
//
// Usage: make_name_pictures FONT.ttf LIST.tsv OUT_DIR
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

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(out);
}

bool WritePicture(const std::string& folder, const Canvas& canvas) {
  SrdWriter writer;
  SrdTexture texture;
  std::string error;
  const std::vector<uint8_t> rgba = canvas.Rgba8();
  SrdImages images;
  if (!BuildSrdTexture("name", rgba.data(), kWidth, kHeight, SrdTextureEncoding::kRgba8, false, &texture, &error) ||
      !AddSrdTexture(&writer, texture, &error) || !writer.Finish(&images, &error)) {
    std::fprintf(stderr, "make_name_pictures: %s: %s\n", folder.c_str(), error.c_str());
    return false;
  }
  std::filesystem::create_directories(folder);
  return WriteFile(folder + "/texture.srd", images.srd) && WriteFile(folder + "/texture.srdv", images.srdv);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_name_pictures FONT.ttf LIST.tsv OUT_DIR\n");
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
    std::snprintf(folder, sizeof(folder), "chara_name_%03d", std::atoi(id.c_str()));
    if (!WritePicture(std::string(argv[3]) + "/" + folder, NamePicture(name, &letters))) return 1;
  }
  return 0;
}

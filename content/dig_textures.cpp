#include "dig_textures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "sdf_canvas.h"
#include "writers/dig_piece_textures.h"
#include "writers/srd_texture_writer.h"
#include "writers/srd_writer.h"
#include "write_rgba_texture.h"

namespace {

using sdf::Canvas;
using sdf::Color;

bool WriteImages(SrdWriter& writer, const std::string& path) {
  return WriteSrdImages("make_flash_textures", writer, path);
}

// 480 x 270, shown over the whole 1920 x 1080 screen: bands of earth that
// wave across, pebbles scattered over them, darker towards the edges so the
// grid in the middle stands out.
Canvas DigSite() {
  Canvas c(480, 270);
  const Color bands[4] = {{0.42f, 0.30f, 0.20f, 1}, {0.52f, 0.39f, 0.25f, 1}, {0.36f, 0.26f, 0.19f, 1},
                          {0.47f, 0.36f, 0.27f, 1}};
  c.Paint([&](float x, float y) {
    const float wave = y + 9.0f * std::sin(x / 41.0f) + 5.0f * std::sin(x / 17.0f + 1.3f);
    const int band = int(std::floor(wave / 34.0f)) & 3;
    const float edge = std::hypot((x - 240.0f) / 240.0f, (y - 135.0f) / 135.0f);
    const float light = std::clamp(1.15f - 0.55f * edge * edge, 0.45f, 1.0f);
    const Color b = bands[band];
    return Color{b.r * light, b.g * light, b.b * light, 1};
  });
  // Pebbles at fixed places (a small linear congruence, so the build repeats).
  uint32_t seed = 1234567;
  const auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return float((seed >> 8) & 0xffff) / 65535.0f;
  };
  for (int i = 0; i < 40; ++i) {
    const float px = next() * 480.0f, py = next() * 270.0f, r = 2.0f + next() * 5.0f, g = 0.55f + next() * 0.25f;
    c.Fill(sdf::Circle(px, py, r), Color{g, g * 0.95f, g * 0.88f, 1});
  }
  return c;
}

bool WriteBackground(const std::string& path) {
  SrdWriter writer;
  std::string error;
  const Canvas canvas = DigSite();
  const std::vector<uint8_t> rgba = canvas.Rgba8();
  SrdTexture texture;
  if (!BuildSrdTexture("bg_dig000", rgba.data(), uint32_t(canvas.width()), uint32_t(canvas.height()),
                       SrdTextureEncoding::kRgba8, false, &texture, &error) ||
      !AddSrdTexture(&writer, texture, &error)) {
    std::fprintf(stderr, "make_flash_textures: bg_dig000: %s\n", error.c_str());
    return false;
  }
  return WriteImages(writer, path);
}

bool WritePieces(const std::string& path) {
  SrdWriter writer;
  std::string error;
  if (!AddDigPieceTextures(&writer, &error)) {
    std::fprintf(stderr, "make_flash_textures: piece.srd: %s\n", error.c_str());
    return false;
  }
  return WriteImages(writer, path);
}

// The sample dig's pictures, 128 x 128 on a clear ground: texture 0 the
// picture, texture 1 its second image (the same lit warm, shown once dug out
// or pulsing). Our own objects: a lantern (the answer), a teapot, an anchor
// and the mascot's round face; and a stone tablet for the open dig.
struct DigPicture {
  const char* name;
  void (*draw)(Canvas& c);
};

void DrawLantern(Canvas& c) {
  const Color metal{0.22f, 0.20f, 0.18f, 1}, glass{0.98f, 0.82f, 0.38f, 1};
  c.Fill(sdf::Ring(64, 16, 10, 3), metal);
  c.Fill(sdf::RoundBox(64, 30, 26, 6, 3), metal);
  c.Fill(sdf::RoundBox(64, 70, 24, 34, 6), glass);
  c.Fill(sdf::Segment(64, 38, 64, 102, 2.5f), metal);
  c.Fill(sdf::Circle(64, 72, 10), Color{1.0f, 0.96f, 0.75f, 1});
  c.Fill(sdf::RoundBox(64, 110, 30, 7, 3), metal);
}

void DrawTeapot(Canvas& c) {
  const Color body{0.20f, 0.45f, 0.62f, 1}, rim{0.88f, 0.88f, 0.84f, 1};
  c.Fill(sdf::Ring(104, 72, 16, 5), body);
  c.Fill(sdf::Segment(30, 70, 10, 46, 6), body);
  c.Fill(sdf::Circle(64, 74, 40), body);
  c.Fill(sdf::RoundBox(64, 36, 22, 6, 3), rim);
  c.Fill(sdf::Circle(64, 26, 7), rim);
  c.Fill(sdf::RoundBox(64, 74, 30, 4, 2), rim);
}

void DrawAnchor(Canvas& c) {
  const Color iron{0.55f, 0.57f, 0.60f, 1};
  c.Fill(sdf::Ring(64, 16, 10, 4), iron);
  c.Fill(sdf::Segment(64, 26, 64, 110, 6), iron);
  c.Fill(sdf::Segment(38, 44, 90, 44, 5), iron);
  // The crown: the lower half of a ring under the shank.
  c.Fill([](float x, float y) { return y < 80.0f ? 1.0f : std::fabs(std::hypot(x - 64.0f, y - 80.0f) - 38.0f) - 5.0f; },
         iron);
  c.Fill(sdf::Circle(26, 82, 7), iron);
  c.Fill(sdf::Circle(102, 82, 7), iron);
}

void DrawMascot(Canvas& c) {
  const Color fur{0.93f, 0.55f, 0.20f, 1}, ink{0.10f, 0.08f, 0.08f, 1};
  c.Fill(sdf::Circle(34, 30, 16), fur);
  c.Fill(sdf::Circle(94, 30, 16), fur);
  c.Fill(sdf::Circle(64, 70, 50), fur);
  c.Fill(sdf::Circle(46, 62, 7), ink);
  c.Fill(sdf::Circle(82, 62, 7), ink);
  c.Fill(sdf::Segment(50, 90, 78, 90, 3), ink);
}

// A stone tablet filling its whole square (so its cells are a full square):
// the open dig's answer, whose only anchor on a 5 x 5 grid is cell (2, 2).
void DrawTablet(Canvas& c) {
  const Color stone{0.62f, 0.60f, 0.55f, 1}, groove{0.30f, 0.28f, 0.25f, 1};
  c.Fill(sdf::RoundBox(64, 64, 64, 64, 6), stone);
  for (int line = 0; line < 4; ++line) {
    const float y = 32.0f + 20.0f * float(line);
    c.Fill(sdf::Segment(26, y, line == 3 ? 70.0f : 102.0f, y, 3), groove);
  }
}

bool WritePicture(const DigPicture& picture, const std::string& dir) {
  Canvas plain(128, 128);
  picture.draw(plain);
  const std::vector<uint8_t> first = plain.Rgba8();
  std::vector<uint8_t> warm = first;
  for (size_t i = 0; i < warm.size(); i += 4) {
    warm[i] = uint8_t(std::min(255, warm[i] * 6 / 10 + 102));
    warm[i + 1] = uint8_t(std::min(255, warm[i + 1] * 6 / 10 + 77));
    warm[i + 2] = uint8_t(warm[i + 2] * 6 / 10);
  }
  SrdWriter writer;
  std::string error;
  const std::string second = std::string(picture.name) + "_dug";
  const struct {
    const std::vector<uint8_t>* rgba;
    const char* name;
  } images[2] = {{&first, picture.name}, {&warm, second.c_str()}};
  for (const auto& image : images) {
    SrdTexture texture;
    if (!BuildSrdTexture(image.name, image.rgba->data(), 128, 128, SrdTextureEncoding::kRgba8, false, &texture,
                         &error) ||
        !AddSrdTexture(&writer, texture, &error)) {
      std::fprintf(stderr, "make_flash_textures: %s: %s\n", image.name, error.c_str());
      return false;
    }
  }
  return WriteImages(writer, dir + "/" + picture.name + ".srd");
}

}  // namespace

bool WriteDigTextures(const std::string& out_dir) {
  const std::string dir = out_dir + "/dig";
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (error) {
    std::fprintf(stderr, "make_flash_textures: cannot make %s\n", dir.c_str());
    return false;
  }
  const std::string colours = DigPieceColoursTableText();
  std::ofstream table(dir + "/piece_colors.tsv", std::ios::binary);
  table << colours;
  if (!table) {
    std::fprintf(stderr, "make_flash_textures: cannot write %s/piece_colors.tsv\n", dir.c_str());
    return false;
  }
  if (!WriteBackground(dir + "/bg_dig000.srd") || !WritePieces(dir + "/piece.srd")) return false;
  static const DigPicture kPictures[] = {
      {"dig_lantern", DrawLantern}, {"dig_teapot", DrawTeapot}, {"dig_anchor", DrawAnchor}, {"grimbaul_dig", DrawMascot},
      {"dig_tablet", DrawTablet}};
  for (const DigPicture& picture : kPictures)
    if (!WritePicture(picture, dir)) return false;
  return true;
}

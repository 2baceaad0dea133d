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
  return WriteBackground(dir + "/bg_dig000.srd") && WritePieces(dir + "/piece.srd");
}
